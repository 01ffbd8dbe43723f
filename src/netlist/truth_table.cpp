#include "netlist/truth_table.h"

#include <algorithm>

#include "netlist/netlist.h"

namespace ploxen {

namespace {

// Only the blank separates fields of a row; a tab is a character like any other.
size_t skip_blanks(std::string_view row, size_t i) {
  while (i < row.size() && row[i] == ' ')
    ++i;
  return i;
}

// The output value at or after position i, or 0 when the row ends before one. The newline is the
// end of the row, never a value.
char output_value_at(std::string_view row, size_t i) {
  i = skip_blanks(row, i);
  if (i >= row.size() || row[i] == '\n')
    return 0;
  return row[i];
}

// Writes the value at every position whose K-bit number (first input most significant) agrees
// with the input pattern; '-' agrees with both digits, any other character with neither.
void set_covered_positions(const char* pattern, int lut_size, char value, std::span<char> table) {
  unsigned care = 0, ones = 0;
  for (int j = 0; j < lut_size; ++j) {
    unsigned bit = 1u << (lut_size - 1 - j);
    if (pattern[j] == '-')
      continue;
    if (pattern[j] != '0' && pattern[j] != '1')
      return;
    care |= bit;
    if (pattern[j] == '1')
      ones |= bit;
  }
  unsigned free_bits = ((1u << lut_size) - 1) & ~care;
  for (unsigned subset = free_bits;; subset = (subset - 1) & free_bits) {
    table[ones | subset] = value;
    if (subset == 0)
      break;
  }
}

// Reads the row's input pattern (padded with '-' to K positions) and output value; false when
// the row ends before an output value.
bool read_row(std::string_view row, int lut_size, char (&pattern)[MAXLUT], char& value) {
  size_t i = 0;
  int position = 0;
  while (position < lut_size && i < row.size() && row[i] != ' ')
    pattern[position++] = row[i++];
  bool text_ended = position < lut_size && i >= row.size();
  std::fill(pattern + position, pattern + lut_size, '-');
  if (text_ended)
    return false;
  value = output_value_at(row, i);
  return value != 0;
}

// The character a row writes at its covered positions: an OFF-set row marks them with '1'.
char written_value(char value, CoverPhase& phase, std::span<char> table) {
  bool off_row = value == '0';
  if (phase == CoverPhase::no_rows)
    phase = off_row ? CoverPhase::off_set : CoverPhase::positions;
  if (phase == CoverPhase::off_set && !off_row) {
    // Not an OFF-set after all: by positions, the '0' rows so far left the table all '0'.
    std::fill(table.begin(), table.end(), '0');
    phase = CoverPhase::positions;
  }
  return phase == CoverPhase::off_set ? '1' : value;
}

} // namespace

bool apply_truth_table_row(std::string_view row, int lut_size, bool has_inputs,
                           std::span<char> table, CoverPhase& phase) {
  if (!has_inputs) {
    char value = output_value_at(row, 0);
    if (value == 0)
      return false;
    value = written_value(value, phase, table);
    std::fill(table.begin(), table.end(), value);
    return true;
  }
  char pattern[MAXLUT];
  char value = 0;
  if (!read_row(row, lut_size, pattern, value))
    return false;
  set_covered_positions(pattern, lut_size, written_value(value, phase, table), table);
  return true;
}

void finish_cover(CoverPhase phase, std::span<char> table) {
  if (phase != CoverPhase::off_set)
    return;
  for (char& c : table)
    c = c == '1' ? '0' : '1';
}

} // namespace ploxen

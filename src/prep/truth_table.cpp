/*
 * Works on truth tables packed into 64-bit words: builds them from cubes, fixes or ties inputs,
 * tests dependence, and turns a table back into a short list of cubes. The table operations go
 * minterm by minterm or word by word and take the width from the caller. The way back to cubes
 * first spreads the function over a fixed two-word form, then splits it recursively on one input
 * at a time, collecting cubes in a shared vector whose index ranges tell which literal each cube
 * still needs.
 */
#include "prep/truth_table.h"

#include <array>

namespace ploxen::prep {

namespace {

// Bit i of VAR_MASK[j] is bit j of i, so the mask is the truth table of input j itself within one
// word. Inputs from 6 up do not vary inside a word; they select the word.
constexpr uint64_t VAR_MASK[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull,
                                  0xF0F0F0F0F0F0F0F0ull, 0xFF00FF00FF00FF00ull,
                                  0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};

void set_bit(uint64_t* table, size_t minterm, bool value) {
  const uint64_t bit = uint64_t{1} << (minterm & 63);
  if (value)
    table[minterm >> 6] |= bit;
  else
    table[minterm >> 6] &= ~bit;
}

// Functions of up to 7 inputs as two words, replicated so that inputs at and above the
// function's width are vacuous: the cover search below needs no width bookkeeping.
using Wide = std::array<uint64_t, 2>;

Wide operator&(Wide a, Wide b) {
  return {a[0] & b[0], a[1] & b[1]};
}
Wide operator|(Wide a, Wide b) {
  return {a[0] | b[0], a[1] | b[1]};
}
Wide operator~(Wide a) {
  return {~a[0], ~a[1]};
}
bool is_zero(Wide a) {
  return (a[0] | a[1]) == 0;
}
bool is_ones(Wide a) {
  return (a[0] & a[1]) == ~uint64_t{0};
}

// Copies the half of the table where the input has the given value over the other half, so the
// result keeps its width and no longer depends on the input. For var 0 and value true, the low
// bits 0110 keep 0010 and become 0011.
Wide cofactor_wide(Wide t, int var, bool value) {
  if (var == 6)
    return value ? Wide{t[1], t[1]} : Wide{t[0], t[0]};
  const unsigned shift = 1u << var;
  Wide result;
  for (int w = 0; w < 2; ++w) {
    if (value) {
      const uint64_t kept = t[w] & VAR_MASK[var];
      result[w] = kept | (kept >> shift);
    } else {
      const uint64_t kept = t[w] & ~VAR_MASK[var];
      result[w] = kept | (kept << shift);
    }
  }
  return result;
}

Wide var_wide(int var) {
  if (var == 6)
    return {0, ~uint64_t{0}};
  return {VAR_MASK[var], VAR_MASK[var]};
}

bool depends_wide(Wide t, int var) {
  return cofactor_wide(t, var, false) != cofactor_wide(t, var, true);
}

struct Cube {
  uint8_t mask = 0; // inputs that appear
  uint8_t value = 0;
};

// Minato-Morreale: a cover of some function between lower (must be 1) and upper (may be 1),
// over inputs below `vars`; returns the function covered.
Wide isop(Wide lower, Wide upper, int vars, std::vector<Cube>& cubes) {
  if (is_zero(lower))
    return {0, 0};
  // Nothing is forbidden here, so a cube without literals covers everything. Callers up the
  // recursion add their literals to it.
  if (is_ones(upper)) {
    cubes.push_back({});
    return ~Wide{0, 0};
  }
  // Inputs that neither bound depends on are skipped. One that matters exists as long as lower
  // lies within upper: if both were constant, one of the two returns above would have been taken.
  int var = vars - 1;
  while (var > 0 && !depends_wide(lower, var) && !depends_wide(upper, var))
    --var;
  const Wide lower0 = cofactor_wide(lower, var, false), lower1 = cofactor_wide(lower, var, true);
  const Wide upper0 = cofactor_wide(upper, var, false), upper1 = cofactor_wide(upper, var, true);
  const size_t first0 = cubes.size();
  // These minterms need the literal var = 0: a cube without it would also cover the other half,
  // where upper forbids them. The next call does the same for var = 1.
  const Wide covered0 = isop(lower0 & ~upper1, upper0, var, cubes);
  const size_t first1 = cubes.size();
  const Wide covered1 = isop(lower1 & ~upper0, upper1, var, cubes);
  const size_t first_shared = cubes.size();
  // What the two halves still lack can be covered by cubes without the input, which must then be
  // allowed in both halves, hence upper0 & upper1.
  const Wide rest = (lower0 & ~covered0) | (lower1 & ~covered1);
  const Wide shared = isop(rest, upper0 & upper1, var, cubes);
  const uint8_t bit = static_cast<uint8_t>(1u << var);
  // Cubes are only appended, so the saved sizes delimit the three groups; the shared group gets no
  // literal. For the XOR of two inputs the first group yields "10", the second "01", and the
  // shared one is empty.
  for (size_t i = first0; i < first1; ++i)
    cubes[i].mask |= bit;
  for (size_t i = first1; i < first_shared; ++i) {
    cubes[i].mask |= bit;
    cubes[i].value |= bit;
  }
  const Wide v = var_wide(var);
  return (covered0 & ~v) | (covered1 & v) | shared;
}

} // namespace

// Literals of inputs 0 to 5 narrow a pattern within the word, those from 6 up choose the words
// that receive it. With 2 inputs, "1-" sets 1010; with 7 inputs, "------1" fills word 1 only. Bits
// are only ORed in, so the caller starts from a zeroed table.
void add_cube(uint64_t* table, int inputs, const char* literals) {
  uint64_t low = table_mask(inputs);
  for (int j = 0; j < inputs && j < 6; ++j) {
    if (literals[j] == '1')
      low &= VAR_MASK[j];
    else if (literals[j] == '0')
      low &= ~VAR_MASK[j];
  }
  if (inputs <= 6) {
    table[0] |= low;
    return;
  }
  const size_t words = table_words(inputs);
  for (size_t w = 0; w < words; ++w) {
    bool inside = true;
    for (int j = 6; j < inputs && inside; ++j) {
      const bool bit = (w >> (j - 6)) & 1;
      if ((literals[j] == '1' && !bit) || (literals[j] == '0' && bit))
        inside = false;
    }
    if (inside)
      table[w] |= low;
  }
}

// The mask keeps the unused high bits zero for fewer than 6 inputs.
void complement_table(uint64_t* table, int inputs) {
  const size_t words = table_words(inputs);
  for (size_t w = 0; w < words; ++w)
    table[w] = ~table[w] & table_mask(inputs);
}

bool table_bit(const uint64_t* table, size_t minterm) {
  return (table[minterm >> 6] >> (minterm & 63)) & 1;
}

// Compares each pair of minterms that differ only in this input, visiting the pair from the side
// where the input is 0.
bool depends_on(const uint64_t* table, int inputs, int var) {
  const size_t stride = size_t{1} << var;
  const size_t size = size_t{1} << inputs;
  for (size_t m = 0; m < size; ++m)
    if (!(m & stride) && table_bit(table, m) != table_bit(table, m | stride))
      return true;
  return false;
}

void cofactor(const uint64_t* table, int inputs, int var, bool value, uint64_t* out) {
  const size_t out_words = table_words(inputs - 1);
  for (size_t w = 0; w < out_words; ++w)
    out[w] = 0;
  const size_t low_mask = (size_t{1} << var) - 1;
  const size_t size = size_t{1} << (inputs - 1);
  for (size_t m = 0; m < size; ++m) {
    // Opens a gap at position var in m and puts the fixed value there. For var 1, value true and m
    // = 10 in binary, the source is 110.
    const size_t source =
        (m & low_mask) | (static_cast<size_t>(value) << var) | ((m & ~low_mask) << 1);
    set_bit(out, m, table_bit(table, source));
  }
}

void identify_inputs(const uint64_t* table, int inputs, int first, int second, uint64_t* out) {
  const size_t out_words = table_words(inputs - 1);
  for (size_t w = 0; w < out_words; ++w)
    out[w] = 0;
  const size_t low_mask = (size_t{1} << second) - 1;
  const size_t size = size_t{1} << (inputs - 1);
  for (size_t m = 0; m < size; ++m) {
    // Since first < second, removing the second input leaves the first at its own position in m,
    // so its value can be read there and copied into the gap. Tying the inputs of XOR (table 0110)
    // reads minterms 0 and 3 and gives constant 0.
    const size_t value = (m >> first) & 1;
    const size_t source = (m & low_mask) | (value << second) | ((m & ~low_mask) << 1);
    set_bit(out, m, table_bit(table, source));
  }
}

std::vector<std::string> irredundant_cover(const uint64_t* table, int inputs) {
  Wide function{0, 0};
  if (inputs == 7) {
    function = {table[0], table[1]};
  } else {
    uint64_t word = table[0] & table_mask(inputs);
    // Doubles the filled width until the word is full, which makes the absent inputs vacuous: a
    // 2-input 0110 is repeated at widths 4, 8, 16 and 32.
    for (int width = 1 << inputs; width < 64; width *= 2)
      word |= word << width;
    function = {word, word};
  }
  std::vector<Cube> cubes;
  // Equal bounds leave no freedom, so the cubes cover exactly the function. Constant 0 gives no
  // rows, constant 1 a single row of dashes.
  isop(function, function, inputs, cubes);
  std::vector<std::string> rows;
  rows.reserve(cubes.size());
  for (const Cube& c : cubes) {
    std::string row(inputs, '-');
    for (int j = 0; j < inputs; ++j)
      if (c.mask & (1u << j))
        row[j] = (c.value & (1u << j)) ? '1' : '0';
    rows.push_back(std::move(row));
  }
  return rows;
}

} // namespace ploxen::prep

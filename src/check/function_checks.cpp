/*
 * Compares the truth tables of a function file with those of the packed design. check_functions
 * looks up the block of each line, turns away lines for blocks without a LUT and repeated ones,
 * and passes the rest to compare_table; LUTs without a line are reported at the end. The tables it
 * returns are views into the text of the function file, which must outlive them.
 */
#include "check/function_checks.h"

namespace ploxen::check {

// The first input is the highest bit of the entry number. With lut_size 4 and no net at input 1,
// bit 2 must be 0, so entries 4 to 7 and 12 to 15 do not matter.
bool is_significant(const DesignBlock& block, int lut_size, size_t entry) {
  for (int i = 0; i < lut_size; ++i)
    if (block.inputs[i] == kNoNet && ((entry >> (lut_size - 1 - i)) & 1))
      return false;
  return true;
}

namespace {

// The input values of a table entry, first input first.
std::string pattern(size_t entry, int lut_size) {
  // Goes from the highest bit down, the order is_significant uses: entry 6 of a 4-input LUT gives
  // 0110.
  std::string bits;
  for (int i = lut_size - 1; i >= 0; --i)
    bits += (entry >> i) & 1 ? '1' : '0';
  return bits;
}

bool has_lut(BlockKind kind) {
  return kind == BlockKind::Lut || kind == BlockKind::LutAndLatch;
}

void compare_table(const CheckContext& context, int block, const FunctionLine& line) {
  const PackedDesign& design = context.design;
  const int k = design.lut_size;
  const size_t size = size_t{1} << k;
  const Place place{-1, {}, line.block, {}};
  const std::string where = "line " + std::to_string(line.line) + " of the function file: ";
  // The length is checked before the loop, which indexes the table up to size - 1.
  if (line.table.size() != size || line.table.find_first_not_of("01") != std::string_view::npos) {
    context.violations.report(place, where + "the truth table is not " + std::to_string(size) +
                                         " characters 0 and 1");
    return;
  }
  const std::string_view expected = design.function(block);
  for (size_t m = 0; m < size; ++m) {
    // A difference in an entry that cannot be reached is accepted.
    if (line.table[m] == expected[m] || !is_significant(design.blocks[block], k, m))
      continue;
    context.violations.report(
        place, where + "the truth table gives " + std::string(1, line.table[m]) + " for inputs " +
                   pattern(m, k) + ", the netlist " + std::string(1, expected[m]));
    // Stops at the first difference that matters, so a wrong table gives one report.
    return;
  }
}

} // namespace

std::vector<std::string_view> check_functions(const CheckContext& context,
                                              const FunctionFile& functions, CheckStats& stats) {
  const PackedDesign& design = context.design;
  std::vector<std::string_view> table_of_block(design.blocks.size());
  std::vector<char> seen(design.blocks.size(), 0);
  for (const FunctionLine& line : functions.lines) {
    const Place place{-1, {}, line.block, {}};
    const std::string where = "line " + std::to_string(line.line) + " of the function file: ";
    const int block = context.index.logic_block(line.block);
    if (block == kNotFound || !has_lut(design.blocks[block].kind)) {
      context.violations.report(place, where + "a truth table for a block that is no LUT");
      continue;
    }
    if (seen[block]) {
      context.violations.report(place, where + "a second truth table for the LUT");
      continue;
    }
    // Marked and stored before the comparison, so a faulty table is not also reported as absent.
    // The returned view may therefore hold a table that differs or has the wrong length.
    seen[block] = 1;
    table_of_block[block] = line.table;
    compare_table(context, block, line);
    ++stats.luts_compared;
  }
  // Runs after all lines are read, since they may name the blocks in any order.
  for (int b = 0; b < design.num_blocks(); ++b)
    if (has_lut(design.blocks[b].kind) && !seen[b])
      context.violations.report({-1, {}, design.blocks[b].name, {}},
                                "the function file holds no truth table for the LUT");
  return table_of_block;
}

} // namespace ploxen::check

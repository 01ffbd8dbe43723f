// The table that finds a block's pin index on a lazily entered net: every kept block at its index
// from the start given, and nothing else (no pad, no block off the net, no driver left out).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "cluster/pin_index_table.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

struct TableCase {
  const char* label;
  std::vector<int> pins;
  size_t first;
};

class PinIndexTableCase : public ::testing::TestWithParam<TableCase> {};

INSTANTIATE_TEST_SUITE_P(
    Nets, PinIndexTableCase,
    ::testing::Values(
        // Blocks 2 and 5 are pads (left out); block 7 drives the net and is also its sink.
        TableCase{"driver_listed_again", {7, 3, 2, 7, 9, 5}, 1},
        TableCase{"from_the_driver", {4, 8, 1, 2}, 0}, TableCase{"one_sink", {6, 0}, 1},
        TableCase{"small_table_filled_to_half", {0, 1024, 2048, 3072}, 0},
        TableCase{"many_sinks",
                  [] {
                    std::vector<int> pins;
                    for (int b = 0; b < 3000; ++b)
                      pins.push_back((b * 7919) % 100003);
                    return pins;
                  }(),
                  1}),
    [](const auto& info) { return case_name(info.param.label); });

TEST_P(PinIndexTableCase, FindsEveryKeptBlockAtItsIndexAndNoOther) {
  const TableCase& c = GetParam();
  auto kept = [](int block) { return block != 2 && block != 5; };
  PinIndexTable table;
  table.build(c.pins, c.first, kept);
  std::map<int, int> expected;
  for (size_t k = c.first; k < c.pins.size(); ++k) {
    if (kept(c.pins[k]))
      expected.try_emplace(c.pins[k], static_cast<int>(k));
  }
  for (const auto& [block, pin_index] : expected)
    EXPECT_EQ(table.find(block), pin_index) << "block " << block;
  for (int block : {2, 5, 11, 100004, 1 << 20}) {
    if (!expected.contains(block)) {
      EXPECT_EQ(table.find(block), -1) << "block " << block;
    }
  }
  if (c.first == 1 && !expected.contains(c.pins[0])) {
    EXPECT_EQ(table.find(c.pins[0]), -1) << "the driver before the start";
  }
}

} // namespace
} // namespace ploxen::test

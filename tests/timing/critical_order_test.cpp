// The order of blocks by criticality: the heap's exact order among equal values, and the scan
// for the most critical unclustered block.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "timing/heapsort.h"
#include "timing/literal_timing.h"
#include "timing/timing_fixture.h"

namespace ploxen::test {
namespace {

std::vector<int> product_heapsort(const std::vector<float>& value) {
  std::vector<int> index(value.size(), -7);
  heapsort(index, value);
  return index;
}

TEST(Heapsort, TiesFollowTheHeapRules) {
  EXPECT_EQ(product_heapsort({1, 2, 2, 1}), (std::vector<int>{2, 1, 3, 0}));
  EXPECT_EQ(product_heapsort({-1, -1, -1}), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(product_heapsort({5}), (std::vector<int>{0}));
  EXPECT_EQ(product_heapsort({}), (std::vector<int>{}));
}

// Few distinct values make long runs of ties; a value that is not a number breaks the heap's
// order, which the sort must then follow rule by rule.
TEST(Heapsort, MatchesTheLiteralHeapOnRandomArraysWithManyTies) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 2000; ++round) {
    const int n = static_cast<int>(round < 1960 ? rng() % 120 : 1000 + rng() % 5000);
    const int levels = 1 + static_cast<int>(rng() % 5);
    const bool with_nan = round % 3 == 0;
    std::vector<float> value(n);
    for (float& v : value) {
      const bool nan = with_nan && rng() % 50 == 0;
      v = nan ? std::nanf("") : static_cast<float>(rng() % levels) * 0.25f - 1.0f;
    }
    ASSERT_EQ(product_heapsort(value), literal_heapsort(value)) << "round " << round;
  }
}

TEST(MostCriticalUnclusteredBlock, HandsOutSuccessiveBlocksAndSkipsPadsAndClustered) {
  TimingRun run(chain3());
  TimingAnalysis& t = *run.timing;
  run.analyse();
  for (int expected : {2, 3, 4, -1, -1}) {
    EXPECT_EQ(t.get_most_critical_unclustered_block(run.cluster_of_block), expected);
  }

  run.analyse(); // restarts the scan
  EXPECT_EQ(t.get_most_critical_unclustered_block(run.cluster_of_block), 2);
  run.cluster_of_block[3] = 0;
  run.cluster_of_block[4] = 0;
  // l1 is still unclustered, but lies before the scan position.
  EXPECT_EQ(t.get_most_critical_unclustered_block(run.cluster_of_block), -1);
  run.cluster_of_block[4] = -1; // a failed scan left the position where it was
  EXPECT_EQ(t.get_most_critical_unclustered_block(run.cluster_of_block), 4);

  // Clustered blocks keep criticality -1 and sort behind the unclustered ones.
  run.cluster_of_block = {-2, -2, 0, -1, -1};
  run.analyse();
  EXPECT_EQ(t.criticality(2), -1.0f);
  EXPECT_EQ(t.blocks_by_criticality()[0], 3);
  EXPECT_EQ(t.get_most_critical_unclustered_block(run.cluster_of_block), 3);
}

} // namespace
} // namespace ploxen::test

// Seed and candidate choice, with their tie-breaking, for both forms of the searches.
#include <gtest/gtest.h>

#include "cluster_harness.h"

namespace ploxen::test {
namespace {

class Search : public ::testing::TestWithParam<SearchKind> {};

INSTANTIATE_TEST_SUITE_P(BothForms, Search,
                         ::testing::Values(SearchKind::indexed, SearchKind::literal),
                         [](const auto& info) {
                           return info.param == SearchKind::indexed ? "indexed" : "literal";
                         });

// x1 and x2 have the most external inputs; x3 fewer.
NetlistBuilder seed_netlist() {
  NetlistBuilder builder(4);
  builder.input("a").input("b").input("c").input("d");
  builder.lut("x1", {"a", "b"}).lut("x2", {"c", "d"}).lut("x3", {"a"});
  return builder;
}

TEST_P(Search, EqualDensityScoresSeedTheLowestIndexMaxInputsTheHighest) {
  ClusterHarness h(seed_netlist().build(), plain_options(4, 2), GetParam());
  EXPECT_EQ(h.search->get_highest_density_unclustered_block(h.state, 4, 1), h.block("x1"));
  EXPECT_EQ(get_free_block_with_most_ext_inputs(*h.search, h.state, 4, 1), h.block("x2"));
  // With one input allowed only x3 qualifies.
  EXPECT_EQ(get_free_block_with_most_ext_inputs(*h.search, h.state, 1, 1), h.block("x3"));
  EXPECT_EQ(get_free_block_with_most_ext_inputs(*h.search, h.state, -1, 1), OPEN);
}

TEST_P(Search, DensitySeedRespectsTheClockLimit) {
  Netlist netlist = NetlistBuilder(4)
                        .input("a")
                        .input("b")
                        .input("clk")
                        .lut_and_latch("x1", {"a", "b"}, "clk")
                        .lut("x2", {"a", "b"})
                        .build();
  ClusterHarness h(std::move(netlist), plain_options(4, 2), GetParam());
  EXPECT_EQ(h.search->get_highest_density_unclustered_block(h.state, 4, 1), h.block("x1"));
  EXPECT_EQ(h.search->get_highest_density_unclustered_block(h.state, 4, 0), h.block("x2"));
  EXPECT_EQ(h.search->get_highest_density_unclustered_block(h.state, 4, -1), OPEN);
}

TEST_P(Search, DensityScoreTriplesSmallNetsNoClusterHasEntered) {
  // x1's input b is a 2-pin net: 3 x 0.1 = 0.3 beats x2's 0.25 on the 4-pin net c, until b
  // enters a cluster.
  NetlistBuilder builder = seed_netlist();
  builder.lut("c1", {"c"}).lut("c2", {"c"}).density("b", 0.1f).density("c", 0.25f);
  ClusterHarness h(builder.build(), plain_options(4, 2), GetParam());
  EXPECT_EQ(h.search->get_highest_density_unclustered_block(h.state, 4, 1), h.block("x1"));
  h.state.enter_net(h.net("b"));
  EXPECT_EQ(h.search->get_highest_density_unclustered_block(h.state, 4, 1), h.block("x2"));
}

// Adding s marks b_hi (through s's output, handled first) before b_lo (through a); both then
// share one net with the cluster. `fillers` unrelated blocks and pads make the array longer.
Netlist tie_netlist(int fillers) {
  NetlistBuilder builder(4);
  builder.input("a");
  if (fillers > 0)
    builder.input("f");
  builder.output("b_hi");
  builder.lut("s", {"a"}).lut("b_lo", {"a"}).lut("b_hi", {"s"});
  for (int i = 0; i < fillers; ++i)
    builder.lut("filler" + std::to_string(i), {"f"});
  return builder.build();
}

TEST_P(Search, EqualGainsGoToTheEarlierMarkedOrInAFullScanTheLowerIndex) {
  struct Case {
    int fillers;
    const char* winner;
  };
  // 2 blocks are marked: a full scan once the array holds at most 5 blocks.
  for (Case c : {Case{0, "b_lo"}, Case{1, "b_hi"}, Case{3, "b_hi"}}) {
    SCOPED_TRACE(c.fillers);
    ClusterHarness h(tie_netlist(c.fillers), plain_options(4, 4), GetParam());
    h.open_cluster();
    h.add("s");
    ASSERT_EQ(h.state.num_marked_blocks(), 2);
    EXPECT_EQ(get_lut_for_cluster(*h.search, h.state, h.inputs_left(), h.clocks_left(), 4,
                                  h.counters.blocks_in_cluster, false),
              h.block(c.winner));
  }
}

TEST_P(Search, FullScanLetsUnattractedBlocksIn) {
  // Adding s attracts w1..w3, which all need b; only the constant LUT fits without an input, and
  // only a full scan (3 of 7 blocks marked) looks at it.
  for (int fillers : {0, 2}) {
    SCOPED_TRACE(fillers);
    NetlistBuilder builder(4);
    builder.input("a").input("b").lut("s", {"a"});
    builder.lut("w1", {"a", "b"}).lut("w2", {"a", "b"}).lut("w3", {"a", "b"}).lut("free", {});
    for (int i = 0; i < fillers; ++i)
      builder.lut("filler" + std::to_string(i), {"b"});
    ClusterHarness h(builder.build(), plain_options(4, 3), GetParam());
    h.open_cluster();
    h.add("s");
    EXPECT_EQ(h.search->get_highest_gain_block(h.state, 0, 1),
              fillers == 0 ? h.block("free") : OPEN);
  }
}

// s takes a and b; cand needs one more input (d); the fillers are unrelated with one input, w
// with three.
Netlist limit_netlist() {
  NetlistBuilder builder(4);
  for (const char* pad : {"a", "b", "d", "g", "k", "m"})
    builder.input(pad);
  builder.lut("s", {"a", "b"}).lut("cand", {"a", "b", "d"}).lut("w", {"g", "k", "m"});
  for (int i = 0; i < 4; ++i)
    builder.lut("filler" + std::to_string(i), {"m"});
  return builder.build();
}

TEST_P(Search, InputLimitKeepsWideBlocksOutUnlessTheirInputsAreInside) {
  Options options = plain_options(4, 4);
  options.arch.inputs_per_cluster = 3;
  ClusterHarness h(limit_netlist(), options, GetParam());
  h.open_cluster();
  h.add("s");
  ASSERT_EQ(h.inputs_left(), 1);
  EXPECT_EQ(get_lut_for_cluster(*h.search, h.state, 1, 1, 4, 1, false), h.block("cand"));
  // Unrelated blocks are taken by their external inputs alone, the highest index first.
  EXPECT_EQ(get_free_block_with_most_ext_inputs(*h.search, h.state, 2, 1), h.block("filler3"));
  EXPECT_EQ(get_free_block_with_most_ext_inputs(*h.search, h.state, 3, 1), h.block("w"));
  EXPECT_EQ(get_lut_for_cluster(*h.search, h.state, 0, 1, 4, 1, true), OPEN);
}

TEST_P(Search, NoUnrelatedClusteringClosesTheCluster) {
  Options options = plain_options(4, 4);
  options.arch.inputs_per_cluster = 4;
  ClusterHarness h(limit_netlist(), options, GetParam());
  h.open_cluster();
  h.add("s");
  h.add("cand");
  ASSERT_EQ(h.inputs_left(), 1);
  EXPECT_EQ(get_lut_for_cluster(*h.search, h.state, 1, 1, 4, 2, false), OPEN);
  EXPECT_EQ(get_lut_for_cluster(*h.search, h.state, 1, 1, 4, 2, true), h.block("filler3"));
  EXPECT_EQ(get_lut_for_cluster(*h.search, h.state, 1, 1, 2, 2, true), OPEN); // full
}

TEST_P(Search, NoClockLeftKeepsOtherClocksOut) {
  Netlist netlist = NetlistBuilder(4)
                        .input("a")
                        .input("clk0")
                        .input("clk1")
                        .lut_and_latch("r0", {"a"}, "clk0")
                        .lut_and_latch("r1", {"a"}, "clk1")
                        .lut_and_latch("r2", {"a"}, "clk0")
                        .lut("plain", {"r0"})
                        .build();
  ClusterHarness h(std::move(netlist), plain_options(4, 4), GetParam());
  h.open_cluster();
  h.add("r0");
  ASSERT_EQ(h.clocks_left(), 0);
  // A full scan (3 of 7 blocks marked), all at gain 1: r1 comes first but is on another clock.
  EXPECT_EQ(h.search->get_highest_gain_block(h.state, 4, 0), h.block("r2"));
  EXPECT_EQ(h.search->get_highest_gain_block(h.state, 4, 1), h.block("r1"));
  EXPECT_EQ(h.search->get_highest_gain_block(h.state, 4, -1), OPEN);
}

TEST_P(Search, ListsSkipClustersAndOtherClocks) {
  Netlist netlist = NetlistBuilder(4)
                        .input("a")
                        .input("clk0")
                        .input("clk1")
                        .lut_and_latch("r0", {"a"}, "clk0")
                        .lut_and_latch("r2", {"a"}, "clk0")
                        .lut_and_latch("r1", {"a"}, "clk1")
                        .lut_and_latch("r3", {"a"}, "clk0")
                        .build();
  ClusterHarness h(std::move(netlist), plain_options(4, 4), GetParam());
  h.open_cluster();
  h.add("r3");
  h.add("r0");
  // The list of one external input runs r1, r2 (r3 and r0 clustered).
  EXPECT_EQ(h.search->get_block_by_num_ext_inputs(h.state, 1, 1, true), h.block("r1"));
  EXPECT_EQ(h.search->get_block_by_num_ext_inputs(h.state, 1, 0, true), h.block("r2"));
  EXPECT_EQ(h.search->get_block_by_num_ext_inputs(h.state, 1, -1, false), OPEN);
  EXPECT_EQ(h.search->get_block_by_num_ext_inputs(h.state, 0, 1, false), OPEN);
}

TEST(LiteralLists, OnlySearchesThatMayChangeTheListsUnlinkClusteredBlocks) {
  Netlist netlist =
      NetlistBuilder(4).input("a").lut("l0", {"a"}).lut("l1", {"a"}).lut("l2", {"a"}).build();
  ClusterHarness h(std::move(netlist), plain_options(4, 2), SearchKind::literal);
  auto& literal = static_cast<LiteralCandidateSearch&>(*h.search);
  int l0 = h.block("l0"), l1 = h.block("l1"), l2 = h.block("l2");
  EXPECT_EQ(literal.list_contents(1), (std::vector<int>{l2, l1, l0}));
  h.open_cluster();
  h.add("l2");
  EXPECT_EQ(literal.get_block_by_num_ext_inputs(h.state, 1, 1, true), l1);
  EXPECT_EQ(literal.list_contents(1), (std::vector<int>{l2, l1, l0}));
  EXPECT_EQ(literal.get_block_by_num_ext_inputs(h.state, 1, 1, false), l1);
  EXPECT_EQ(literal.list_contents(1), (std::vector<int>{l1, l0}));
}

} // namespace
} // namespace ploxen::test

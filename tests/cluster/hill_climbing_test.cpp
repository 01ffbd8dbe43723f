// Hill climbing: which blocks it adds, and which of them it keeps.
#include <gtest/gtest.h>

#include "cluster/hill_climbing.h"
#include "cluster_harness.h"

namespace ploxen::test {
namespace {

// Hands hill climbing a fixed sequence of blocks, each marked (through the state's own
// attraction steps) up to a given `hillgain`, and no unmarked block, so that the balances of a
// climb can be set exactly.
class ScriptedSearch final : public CandidateSearch {
public:
  ScriptedSearch(ClusterState& state, std::vector<int> blocks, std::vector<int> hillgains)
      : state_(state), blocks_(std::move(blocks)), hillgains_(std::move(hillgains)) {}
  std::span<const int> gains_to_recompute(const ClusterState&) override { return {}; }
  // Hill climbing asks by `hillgain`, never by `gain`.
  int get_highest_gain_block(const ClusterState&, int, int) override {
    ADD_FAILURE() << "hill climbing asked for the block of highest gain";
    return OPEN;
  }
  int get_highest_hillgain_block(const ClusterState&, int) override {
    if (next_ == blocks_.size())
      return OPEN;
    int block = blocks_[next_];
    give_hillgain(block, hillgains_[next_]);
    ++next_;
    return block;
  }
  int get_block_by_num_ext_inputs(const ClusterState&, int, int, bool keep_lists) override {
    EXPECT_TRUE(keep_lists);
    return OPEN;
  }
  int get_highest_density_unclustered_block(const ClusterState&, int, int) override { return OPEN; }
  size_t asked() const { return next_; }

private:
  // Marking gives 1 - (external inputs), each further attraction one more.
  void give_hillgain(int block, int hillgain) {
    int net = state_.netlist().blocks[block].nets[1];
    state_.mark(block, net, 0.0, 0.0, 1, 0);
    while (state_.hillgain(block) < hillgain)
      state_.attract(block, net, 0.0, 0.0);
    ASSERT_EQ(state_.hillgain(block), hillgain) << "block " << block;
  }

  ClusterState& state_;
  std::vector<int> blocks_, hillgains_;
  size_t next_ = 0;
};

// Unrelated blocks x0, x1, ... with four inputs of their own each: marked, each has `hillgain`
// -3, low enough for every balance the climbs below need.
Netlist unrelated_luts(int count) {
  NetlistBuilder builder(4);
  builder.input("seed_in").lut("seed", {"seed_in"});
  for (int i = 0; i < count; ++i) {
    std::string in = "in" + std::to_string(i);
    builder.input(in).input(in + "b").input(in + "c").input(in + "d");
    builder.lut("x" + std::to_string(i), {in, in + "b", in + "c", in + "d"});
  }
  return builder.build();
}

struct Climb {
  int cluster_size;
  std::vector<int> hillgains;
  int kept;
};

// The balance after each addition is the start balance 0 plus the hillgains so far.
TEST(HillClimbing, KeepsBlocksUpToTheLastBalanceWithinTheLimit) {
  const Climb climbs[] = {
      {8, {-1, -1, 2}, 3}, // balances -1, -2, 0: the climb runs out of blocks
      {4, {-1, 1, -1}, 2}, // balances -1, 0, -1: the cluster is full
      {4, {1, -2, -1}, 1}, // balances 1, -1, -2
      {4, {-1, -1}, 0},    // balances -1, -2 end the climb: 1 place left cannot make up 2
  };
  for (const Climb& climb : climbs) {
    SCOPED_TRACE(::testing::PrintToString(climb.hillgains));
    Netlist netlist = unrelated_luts(3);
    ClusterHarness h(netlist, plain_options(4, climb.cluster_size));
    h.open_cluster();
    h.add("seed");
    std::vector<int> blocks{h.block("x0"), h.block("x1"), h.block("x2")};
    ScriptedSearch script(h.state, blocks, climb.hillgains);
    ClusterRun run{h.netlist, h.options.arch, h.options.cluster, h.is_clock, h.console, h.state,
                   script,    nullptr};
    HillClimbState hill;
    int kept = hill_climbing(run, hill, 0, 1, h.counters.blocks_in_cluster, 0);
    EXPECT_EQ(kept, climb.kept);
    EXPECT_EQ(h.state.num_cluster_members(), 1 + climb.kept);
    for (size_t i = 0; i < climb.hillgains.size(); ++i) {
      bool is_kept = int(i) < climb.kept;
      EXPECT_EQ(h.state.cluster_of_block(blocks[i]), is_kept ? 0 : OPEN);
      EXPECT_EQ(h.state.cluster_members()[1 + i], is_kept ? blocks[i] : OPEN);
      // A block taken back leaves its pins counted until the next cluster opens.
      EXPECT_EQ(h.state.num_pins_of_net_in_cluster(h.net("in" + std::to_string(i))), 1);
    }
  }
}

TEST(HillClimbing, AFullClusterIsNotClimbed) {
  ClusterHarness h(unrelated_luts(1), plain_options(4, 1));
  h.open_cluster();
  h.add("seed");
  ScriptedSearch script(h.state, {h.block("x0")}, {5});
  ClusterRun run{h.netlist, h.options.arch, h.options.cluster, h.is_clock, h.console, h.state,
                 script,    nullptr};
  HillClimbState hill;
  EXPECT_EQ(hill_climbing(run, hill, 3, 1, 1, 0), 0);
  EXPECT_EQ(script.asked(), 0u);
}

class HillClimbingSearch : public ::testing::TestWithParam<SearchKind> {};

INSTANTIATE_TEST_SUITE_P(BothForms, HillClimbingSearch,
                         ::testing::Values(SearchKind::indexed, SearchKind::literal),
                         [](const auto& info) {
                           return info.param == SearchKind::indexed ? "indexed" : "literal";
                         });

TEST_P(HillClimbingSearch, AnUnattractedBlockEndsTheClimbAndIsTakenBack) {
  // Four blocks in a cluster of 10; `wide` shares one net but needs four inputs (hillgain -3),
  // `narrow` shares nothing and needs one: narrow is tried, at a cost of 10000.
  NetlistBuilder builder(4);
  for (const char* pad : {"a", "b", "c", "d", "e", "g", "k"})
    builder.input(pad);
  builder.lut("m0", {"a"}).lut("m1", {"a"}).lut("m2", {"a"}).lut("m3", {"a"});
  builder.lut("wide", {"m0", "b", "c", "d"}).lut("narrow", {"e"});
  for (int i = 0; i < 6; ++i)
    builder.lut("filler" + std::to_string(i), {"g", "k"});
  ClusterHarness h(builder.build(), plain_options(4, 10), GetParam());
  h.open_cluster();
  for (const char* member : {"m0", "m1", "m2", "m3"})
    h.add(member);
  ASSERT_EQ(h.state.hillgain(h.block("wide")), -3);
  HillClimbState hill;
  EXPECT_EQ(hill_climbing(h.run, hill, 2, 1, 4, 0), 0);
  EXPECT_EQ(hill.inputs_avail[4], 2 - 10000);
  EXPECT_EQ(hill.block_added[4], h.block("narrow"));
  EXPECT_EQ(h.state.cluster_of_block(h.block("narrow")), OPEN);
  EXPECT_EQ(h.state.num_cluster_members(), 4);
}

TEST_P(HillClimbingSearch, NeverLeavesTheClusterOverItsInputLimit) {
  // With clocks routed as signals, r1 shares only the clock: hillgain 1 - 1 = 0 keeps the
  // balance at 0, but its data input is a fifth input for a cluster limited to four.
  Options options = plain_options(4, 4);
  options.arch.inputs_per_cluster = 4;
  options.arch.global_clocks = false;
  Netlist netlist = NetlistBuilder(4)
                        .input("a")
                        .input("b")
                        .input("c")
                        .input("d")
                        .input("e")
                        .input("clk")
                        .lut_and_latch("r0", {"a", "b", "c", "d"}, "clk")
                        .lut_and_latch("r1", {"e"}, "clk")
                        .build();
  ClusterHarness h(std::move(netlist), options, GetParam());
  h.open_cluster();
  h.add("r0");
  ASSERT_EQ(h.state.hillgain(h.block("r1")), 0);
  HillClimbState hill;
  EXPECT_EQ(hill_climbing(h.run, hill, h.inputs_left(), h.clocks_left(), 1, 0), 0);
  EXPECT_EQ(hill.inputs_avail[1], 0);
  EXPECT_EQ(h.state.cluster_of_block(h.block("r1")), OPEN);
}

} // namespace
} // namespace ploxen::test

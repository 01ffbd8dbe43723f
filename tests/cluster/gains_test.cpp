// Attraction of unclustered blocks as nets join the cluster, and how it combines into `gain`.
#include <gtest/gtest.h>

#include "cluster/gains.h"
#include "cluster_harness.h"

namespace ploxen::test {
namespace {

// Pin counts include the driver, and the tests lean on them: one more sink on p would make it a
// 4-pin net and cost it the triple weight. Nets u1 and v1 also feed h, so adding those two LUTs
// attracts h twice through different nets, while w1 and w2 attract o twice through the same net.
Netlist attraction_netlist() {
  return NetlistBuilder(4)
      .input("a")
      .input("clk")
      .lut("p", {"a"}) // p feeds u1 and u2: a 3-pin net
      .lut("u1", {"p"})
      .lut("u2", {"p"})
      .lut("m", {"a"}) // m feeds three blocks: a 4-pin net
      .lut("v1", {"m"})
      .lut("v2", {"m"})
      .lut("v3", {"m"})
      .lut("s", {"a", "s"}) // feeds itself
      .lut("t", {"s"})
      .lut("o", {"a"}) // o reaches two inputs of w1 and w2
      .lut("w1", {"o"})
      .lut("w2", {"o"})
      .lut("h", {"u1", "v1"}) // shares two nets with u1 and v1
      .lut_and_latch("r1", {"u2"}, "clk")
      .lut_and_latch("r2", {"v2"}, "clk")
      .density("p", 0.5f)
      .density("m", 0.25f)
      .build();
}

struct Attraction : ::testing::Test {
  // Each test gets a fresh fixture, so a test may change these options before it builds its
  // harness without affecting the others.
  Options options = plain_options(4, 8);
};

TEST_F(Attraction, SmallNetsWeighTripleOnlyInTheirFirstCluster) {
  ClusterHarness h(attraction_netlist(), options);
  h.open_cluster();
  h.add("p");
  // Net p has density 0.5 and is in its first cluster, so both of its sinks get 3 x 0.5 = 1.5.
  EXPECT_FLOAT_EQ(h.state.powergain(h.block("u1")), 1.5f);
  EXPECT_FLOAT_EQ(h.state.powergain(h.block("u2")), 1.5f);
  h.add("m");
  EXPECT_FLOAT_EQ(h.state.powergain(h.block("v1")), 0.25f); // 4 pins: never tripled
  h.close_cluster();
  h.open_cluster();
  h.add("u1"); // p enters a second cluster
  EXPECT_EQ(h.netlist.nets[h.net("p")].clusters_spanned, 2);
  // The weight is now 1 x 0.5. A result of 2.0 would mean that the 1.5 from the first cluster had
  // survived into the second.
  EXPECT_FLOAT_EQ(h.state.powergain(h.block("u2")), 0.5f);
}

TEST_F(Attraction, SelfFeedingLutIsAttractedOncePerNet) {
  ClusterHarness h(attraction_netlist(), options);
  h.open_cluster();
  h.add("t");
  int s = h.block("s");
  // Block s sits on its own net twice, as driver and as sink, yet the net adds one to the sharing
  // gain and s enters the marked list once.
  EXPECT_EQ(h.state.sharinggain(s), 1);
  EXPECT_EQ(h.state.hillgain(s), 1 - 1); // one external input (a)
  EXPECT_EQ(std::vector<int>(h.state.marked_blocks().begin(), h.state.marked_blocks().end()),
            (std::vector<int>{s}));
}

TEST_F(Attraction, SharedNetsAndConnectionsCountDifferently) {
  options.cluster.connection_driven = true;
  ClusterHarness h(attraction_netlist(), options);
  h.open_cluster();
  h.add("w1");
  h.add("w2");
  EXPECT_EQ(h.state.sharinggain(h.block("o")), 1);
  // Two sinks of net o are inside, so its driver gains two connections through one shared net. For
  // h below, two nets bring one connection each, and the two measures agree.
  EXPECT_EQ(h.state.connectiongain(h.block("o")), 2);
  h.add("u1");
  h.add("v1");
  EXPECT_EQ(h.state.sharinggain(h.block("h")), 2);
  EXPECT_EQ(h.state.connectiongain(h.block("h")), 2);
  // hillgain: shared nets minus external inputs.
  EXPECT_EQ(h.state.hillgain(h.block("h")), 2 - 2);
}

TEST_F(Attraction, GlobalClocksAttractNothing) {
  options.cluster.connection_driven = true;
  for (bool global : {true, false}) {
    SCOPED_TRACE(global ? "global clocks" : "clocks routed as signals");
    options.arch.global_clocks = global;
    ClusterHarness h(attraction_netlist(), options);
    h.open_cluster();
    h.add("r1");
    int r2 = h.block("r2");
    // A global clock is not even counted as entering the cluster, so r2, which shares nothing else
    // with r1, stays unmarked.
    EXPECT_EQ(h.netlist.nets[h.net("clk")].clusters_spanned, global ? 0 : 1);
    EXPECT_EQ(h.state.sharinggain(r2), global ? NOT_MARKED : 1);
    EXPECT_EQ(h.state.hillgain(r2), global ? NOT_MARKED : 1 - 1);
    // Both registers are sinks of clk and its driver is a pad, so sharing it makes no
    // driver-to-sink connection, even when it is routed as a signal.
    EXPECT_EQ(h.state.connectiongain(r2), 0);
  }
}

TEST_F(Attraction, AverageDensityIsWeightedByPins) {
  Netlist netlist = NetlistBuilder(4)
                        .input("a")
                        .output("l1")
                        .lut("l1", {"a"})
                        .density("a", 0.5f)
                        .density("l1", 0.25f)
                        .build();
  // Counting each net once would give (2 x 0.5 + 2 x 0.25) / 4 = 0.375, so the expected text tells
  // the two sums apart.
  ClusterHarness h(std::move(netlist), options);
  // (2 x 0.5 + 2 x 0.25 + 2 x 0.25) / 6: the output pad counts the net it receives.
  EXPECT_EQ(h.out.str(), "Average Density = 0.333333\n");
}

// Every rule of the combination, from the same partial values.
TEST(GainCombination, EachModeWeighsThePartialValues) {
  struct Case {
    const char* name;
    bool connection, timing, power;
    float beta, avg_dens, expected;
  };
  // Connection mode overrides timing and power when all three are on. In the power rows the factor
  // 2 is the power gain over the average density, 0.6 / 0.3; with an average of zero that term
  // drops out instead of dividing by zero, but sharing keeps its reduced weight of 0.2.
  const Case cases[] = {
      {"connection", true, true, true, 0.8f, 0.3f, 0.75 * 2 + 0.25 * 3},
      {"timing", false, true, false, 0.0f, 0.3f, 0.75 * 0.5 + 0.032 * 3},
      {"timing and power", false, true, true, 0.8f, 0.3f, 0.75 * 0.5 + 0.032 * 3 + 0.128 * 2},
      {"power", false, false, true, 0.8f, 0.3f, 0.2 * 3 + 0.8 * 2},
      {"power without activity", false, false, true, 0.8f, 0.0f, 0.2 * 3},
      {"timing and power without activity", false, true, true, 0.8f, 0.0f, 0.375 + 0.096},
      {"sharing only", false, false, false, 0.0f, 0.3f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The initialiser is positional and takes timing before connection, the reverse of their order
    // in Case.
    GainRule rule{0.75, c.beta, c.timing, c.connection, c.power, 0.032f, 0.128f, c.avg_dens};
    EXPECT_FLOAT_EQ(rule.combine(3, 2, 0.5f, 0.6f), c.expected);
  }
}

TEST(GainCombination, SharedNetWeightsFollowTheTradeOff) {
  Netlist netlist = NetlistBuilder(4).input("a").lut("l", {"a"}).build();
  Options options = plain_options(4, 1);
  options.cluster.alpha = 0.2f;
  options.cluster.beta = 0.8f;
  for (bool global : {true, false}) {
    options.arch.global_clocks = global;
    ClusterHarness h(netlist, options);
    // A single 4-input block can share its four inputs and its output, which makes 5; a clock
    // routed as a signal is the sixth. With global clocks the weights come to 0.8 x 0.2 / 5 =
    // 0.032 and 0.8 x 0.8 / 5 = 0.128, the values the test above passes in.
    float shareable = global ? 5.0f : 6.0f;
    EXPECT_FLOAT_EQ(h.state.rule().gain_for_each_net_shared, 0.8f * 0.2f / shareable);
    EXPECT_FLOAT_EQ(h.state.rule().power_gain_for_each_net_shared, 0.8f * 0.8f / shareable);
  }
}

} // namespace
} // namespace ploxen::test

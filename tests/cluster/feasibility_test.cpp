// What a block costs the cluster under construction, and when it still fits.
#include <gtest/gtest.h>

#include "cluster/feasibility.h"
#include "cluster_harness.h"

namespace ploxen::test {
namespace {

Netlist feasibility_netlist() {
  return NetlistBuilder(4)
      .input("a")
      .input("b")
      .input("c")
      .input("clk")
      .lut("k0", {})
      .lut("x", {"a", "b"})
      .lut("y", {"x", "c"})
      .lut("s", {"a", "s"}) // feeds one of its own inputs
      .lut("gclk", {"b"})   // makes the clock of r
      .lut_and_latch("r", {"c"}, "gclk")
      .lut("z", {"a"})
      .lut("w", {"z", "a"})
      .latch("q", "a", "clk")
      .latch("q2", "b", "clk")
      .build();
}

class Feasibility : public ::testing::Test {
protected:
  ClusterHarness h{feasibility_netlist(), plain_options(4, 10)};
  bool fits(const std::string& name, int inputs_left, int clocks_left) {
    return inputs_and_clocks_feasible(h.netlist, h.state, h.block(name), inputs_left, clocks_left,
                                      h.is_clock);
  }
  bool fits_by_clocks(const std::string& name, int clocks_left) {
    return clocks_feasible(h.netlist, h.state, h.block(name), 0, clocks_left, h.is_clock);
  }
  int pins_in_cluster(const std::string& net) {
    return h.state.num_pins_of_net_in_cluster(h.net(net));
  }
};

TEST_F(Feasibility, ConstantLutNeedsNoInputButANonNegativeBalance) {
  EXPECT_EQ(h.state.num_ext_inputs(h.block("k0")), 0);
  EXPECT_TRUE(fits("k0", 0, 0));
  EXPECT_FALSE(fits("k0", -1, 1));
}

TEST_F(Feasibility, SelfFeedingLutCountsItsOwnOutputOnce) {
  EXPECT_EQ(num_input_pins(h.netlist, h.block("s"), h.console), 2);
  EXPECT_EQ(h.state.num_ext_inputs(h.block("s")), 1);
  EXPECT_TRUE(fits("s", 1, 0));
  EXPECT_FALSE(fits("s", 0, 0));
  h.open_cluster();
  h.add("s");
  EXPECT_EQ(h.counters.inputs_used, 1);
  EXPECT_EQ(pins_in_cluster("s"), 2);
}

TEST_F(Feasibility, AddingTheDriverOfAnInputFreesThatInput) {
  h.open_cluster();
  h.add("y");
  EXPECT_EQ(h.counters.inputs_used, 2); // x and c
  // x brings a and b but turns x internal.
  EXPECT_TRUE(fits("x", 1, 1));
  EXPECT_FALSE(fits("x", 0, 1));
  h.add("x");
  EXPECT_EQ(h.counters.inputs_used, 3);
}

TEST_F(Feasibility, ADriverOfAClockNetFreesNoInput) {
  h.open_cluster();
  h.add("r");
  EXPECT_EQ(h.counters.clocks_used, 1);
  EXPECT_EQ(h.counters.inputs_used, 1);
  EXPECT_FALSE(fits("gclk", 0, 0)); // b is new and the clock output frees nothing
  h.add("gclk");
  EXPECT_EQ(h.counters.inputs_used, 2);
  EXPECT_EQ(h.counters.clocks_used, 1);
}

TEST_F(Feasibility, AClockDrivenInsideStillNeedsAClockPin) {
  h.open_cluster();
  h.add("gclk");
  EXPECT_EQ(h.counters.clocks_used, 0);
  EXPECT_FALSE(fits_by_clocks("r", 0));
  EXPECT_TRUE(fits_by_clocks("r", 1));
  h.add("r");
  EXPECT_EQ(h.counters.clocks_used, 1);
  // Now a clock pin uses the net: more blocks on it need no clock.
  EXPECT_TRUE(clock_net_in_use(h.state, h.net("gclk")));
}

TEST_F(Feasibility, NegativeBalancesOnlyLetFreeingBlocksThrough) {
  EXPECT_FALSE(fits_by_clocks("k0", -1));
  EXPECT_FALSE(fits_by_clocks("q", -1));
  h.open_cluster();
  h.add("w");                    // z and a enter as inputs
  EXPECT_TRUE(fits("z", -1, 1)); // needs a, already in, and frees z
  EXPECT_FALSE(fits("z", -2, 1));
  EXPECT_FALSE(fits("k0", -1, 1)); // frees nothing
}

TEST_F(Feasibility, ClockCostDependsOnClockPinsInside) {
  h.open_cluster();
  EXPECT_TRUE(fits_by_clocks("q", 1));
  EXPECT_FALSE(fits_by_clocks("q", 0));
  EXPECT_TRUE(fits_by_clocks("x", 0)); // no clock at all
  h.add("q");
  EXPECT_EQ(h.counters.clocks_used, 1);
  EXPECT_EQ(h.counters.inputs_used, 1);
  EXPECT_TRUE(fits_by_clocks("q2", 0));
}

} // namespace
} // namespace ploxen::test

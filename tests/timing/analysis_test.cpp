// Arrival and required times, path counts, slacks and criticalities on small netlists whose
// values are worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "timing/timing_fixture.h"

namespace ploxen::test {
namespace {

TEST(TimingAnalysis, PadLutPadPathIsFullyCritical) {
  TimingRun run(pad_lut_pad());
  EXPECT_EQ(run.analyse(), 1); // ends at the output pad
  const TimingAnalysis& t = *run.timing;
  EXPECT_FLOAT_EQ(t.arrival_time(2), 1.1f);
  EXPECT_FLOAT_EQ(t.arrival_time(1), 2.2f);
  EXPECT_FLOAT_EQ(t.required_time(1), 2.2f);
  EXPECT_FLOAT_EQ(t.required_time(2), 1.1f);
  EXPECT_EQ(t.pin_slack(run.netlist_net("a"), 1), 0.0f);
  EXPECT_EQ(t.pin_slack(run.netlist_net("b"), 1), 0.0f);
  // Backward counts grow at every tie with the driver's arrival time: pad 3, LUT 2, out pad 1.
  EXPECT_EQ(t.num_paths_to_sinks(0), 3);
  EXPECT_EQ(t.num_paths_to_sinks(2), 2);
  EXPECT_EQ(t.num_paths_to_sinks(1), 1);
  // F + R = 4; H = 1 everywhere (no positive slack).
  EXPECT_NEAR(run.forward("a", 1), 1.0 + 0.01, 1e-6);
  EXPECT_NEAR(t.get_net_pin_backward_criticality(run.netlist_net("a"), 1), 1.0 + 0.0075 + 0.00005,
              1e-6);
  EXPECT_NEAR(run.forward("b", 1), 1.0 + 0.0075 + 0.00005, 1e-6);
  EXPECT_NEAR(t.get_net_pin_backward_criticality(run.netlist_net("b"), 1), 1.0 + 0.005 + 0.0001,
              1e-6);
  EXPECT_NEAR(t.criticality(2), 1.00755, 1e-6);
  EXPECT_EQ(t.criticality(0), -1.0f); // pads keep -1
  EXPECT_EQ(t.criticality(1), -1.0f);
  const std::span<const int> order = run.timing->blocks_by_criticality();
  EXPECT_EQ(std::vector<int>(order.begin(), order.end()), (std::vector<int>{2, 1, 0}));
}

// 0 a, 1 p, 2 out:c, 3 out:p, 4 LUT b(a), 5 LUT c(b).
TEST(TimingAnalysis, NetDelayFollowsClusterMembership) {
  struct Case {
    int cluster_b, cluster_c;
    float end_arrival;
  };
  // Block 0.5; inter 2; intra 0.25: a cluster-crossing connection costs 2.5, a local one 0.75.
  const Case cases[] = {
      {-1, -1, 7.5f}, // unclustered blocks are never local to each other
      {0, 0, 5.75f},  // b -> c inside one cluster
      {0, 1, 7.5f},   {0, -1, 7.5f}, {-1, 0, 7.5f},
  };
  for (const Case& c : cases) {
    NetlistBuilder b;
    b.input("a");
    b.input("p");
    b.output("c");
    b.output("p");
    b.lut("b", {"a"});
    b.lut("c", {"b"});
    TimingRun run(b);
    run.cluster_of_block[4] = c.cluster_b;
    run.cluster_of_block[5] = c.cluster_c;
    const TimingDelays delays{0.5f, 2.0f, 0.25f};
    EXPECT_EQ(run.analyse(delays), 2);
    EXPECT_FLOAT_EQ(run.timing->arrival_time(2), c.end_arrival) << c.cluster_b << c.cluster_c;
    EXPECT_FLOAT_EQ(run.timing->arrival_time(4), 2.5f);  // pad -> logic: always inter-cluster
    EXPECT_FLOAT_EQ(run.timing->arrival_time(3), 0.75f); // pad -> pad: both -2, so local
  }
}

// 0 a, 1 out:z, 2 x(a), 3 y(a), 4 z(x, y), with x and z in cluster 0 and y in cluster 1: the two
// arrivals at z differ by (intra - inter).
TEST(TimingAnalysis, PathCountsAddWithinToleranceAndReplaceBeyondIt) {
  struct Case {
    float intra;
    int paths_to_z;
    float arrival_z;
  };
  const float tiny = 1.0f + 4e-7f;  // later through x, but by less than 1e-6
  const float clear = 1.0f + 2e-6f; // later through x by more than 1e-6
  const Case cases[] = {
      {1.0f, 2, 2.2f},
      {tiny, 2, static_cast<float>(double{tiny} + 1.1f + 0.1f)},
      {clear, 1, static_cast<float>(double{clear} + 1.1f + 0.1f)},
      {0.1f, 1, 2.2f}, // later through y: y's connection replaces the count
  };
  for (const Case& c : cases) {
    NetlistBuilder b;
    b.input("a");
    b.output("z");
    b.lut("x", {"a"});
    b.lut("y", {"a"});
    b.lut("z", {"x", "y"});
    TimingRun run(b);
    run.cluster_of_block = {-2, -2, 0, 1, 0};
    run.analyse(TimingDelays{0.1f, 1.0f, c.intra});
    EXPECT_EQ(run.timing->num_paths_from_sources(4), c.paths_to_z) << c.intra;
    EXPECT_EQ(run.timing->num_paths_from_sources(1), c.paths_to_z) << c.intra;
    EXPECT_FLOAT_EQ(run.timing->arrival_time(4), c.arrival_z) << c.intra;
  }
}

// 0 a, 1 b, 2 out:x2, 3 out:y2, 4 x(a), 5 x2(x), 6 y(b), 7 y2(y); y and y2 share a cluster, so
// the y path is longer than the x path by (intra - inter). out:x2 is reached first.
TEST(TimingAnalysis, CriticalBlockChangesOnlyOnAClearlyLaterArrival) {
  struct Case {
    float intra;
    int end;
  };
  const Case cases[] = {{1.0f, 2}, {1.0f + 4e-7f, 2}, {1.0f + 2e-6f, 3}, {0.1f, 2}};
  for (const Case& c : cases) {
    NetlistBuilder b;
    b.input("a");
    b.input("b");
    b.output("x2");
    b.output("y2");
    b.lut("x", {"a"});
    b.lut("x2", {"x"});
    b.lut("y", {"b"});
    b.lut("y2", {"y"});
    TimingRun run(b);
    run.cluster_of_block[6] = 0;
    run.cluster_of_block[7] = 0;
    EXPECT_EQ(run.analyse(TimingDelays{0.1f, 1.0f, c.intra}), c.end) << c.intra;
  }
}

TEST(TimingAnalysis, ChainCriticalitiesOrderBlocksByPathCountTerm) {
  TimingRun run(chain3());
  run.analyse();
  const TimingAnalysis& t = *run.timing;
  for (int block : {0, 1, 2, 3, 4})
    EXPECT_EQ(t.num_paths_from_sources(block), 1);
  EXPECT_EQ(t.num_paths_to_sinks(4), 2);
  EXPECT_EQ(t.num_paths_to_sinks(3), 3);
  EXPECT_EQ(t.num_paths_to_sinks(2), 4);
  EXPECT_EQ(t.num_paths_to_sinks(0), 5);
  // Single-precision rounding leaves 2.4e-7 of slack on the three LUT inputs; that is noise on a
  // critical connection and counts as none.
  for (const char* net : {"a", "l1", "l2"})
    EXPECT_EQ(t.pin_slack(run.netlist_net(net), 1), 0.0f);
  // F + R = 6, T = 4.4.
  EXPECT_NEAR(t.criticality(2), 1.0 + 5 * 0.01 / 6 + 0.25 * 0.0001, 1e-6);
  EXPECT_NEAR(t.criticality(3), 1.0 + 4 * 0.01 / 6 + 0.50 * 0.0001, 1e-6);
  EXPECT_NEAR(t.criticality(4), 1.0 + 3 * 0.01 / 6 + 0.75 * 0.0001, 1e-6);
}

TEST(TimingAnalysis, PositiveSlackLowersCriticalityLinearly) {
  // 0 a, 1 out:z, 2 x(a), 3 z(x, a): a -> z directly is 1.1 shorter than through x.
  NetlistBuilder b;
  b.input("a");
  b.output("z");
  b.lut("x", {"a"});
  b.lut("z", {"x", "a"});
  TimingRun run(b);
  run.analyse();
  const int a = run.netlist_net("a");
  // pins of a: driver, x, z; z's second input is position 2.
  EXPECT_EQ(run.timing->get_net_pin_number(3, 2), 2);
  EXPECT_FLOAT_EQ(run.timing->pin_slack(a, 2), 1.1f);
  EXPECT_EQ(run.timing->pin_slack(a, 1), 0.0f);
  // E = 1.1, so that connection's H is 0: only the two small terms remain.
  EXPECT_LT(run.forward("a", 2), 0.02f);
  EXPECT_GT(run.forward("a", 1), 1.0f);
}

TEST(TimingAnalysis, SourcesSinksAndFanCounts) {
  // 0 a, 1 clk, 2 out:m, 3 k() constant, 4 g(a) a generated clock, 5 latch f(d=k, clk=g),
  // 6 m(f, a) packed with a flip-flop clocked by clk.
  NetlistBuilder b;
  b.input("a");
  b.input("clk");
  b.output("m");
  b.lut("k", {});
  b.lut("g", {"a"});
  b.latch("f", "k", "g");
  b.lut_and_latch("m", {"f", "a"}, "clk");
  TimingRun run(b);
  struct Expected {
    bool source, sink;
    int in, out;
  };
  const Expected expected[] = {
      {true, false, 0, 1}, // input pad: one fan-out whatever its real one
      {true, false, 0, 0}, // input pad on a clock net
      {false, true, 1, 0}, // output pad
      {true, false, 0, 1}, // constant LUT
      {false, true, 1, 0}, // clock generator
      {true, true, 1, 1},  // flip-flop
      {true, true, 2, 1},  // LUT + flip-flop
  };
  const TimingAnalysis& t = *run.timing;
  for (int block = 0; block < 7; ++block) {
    EXPECT_EQ(t.is_source(block), expected[block].source) << block;
    EXPECT_EQ(t.is_sink(block), expected[block].sink) << block;
    EXPECT_EQ(t.block_in_count(block), expected[block].in) << block;
    EXPECT_EQ(t.block_out_count(block), expected[block].out) << block;
  }
  EXPECT_EQ(t.get_net_pin_number(6, 1), 1); // f: driver, m
  EXPECT_EQ(t.get_net_pin_number(6, 2), 2); // a: driver, g, m
  EXPECT_EQ(t.get_net_pin_number(2, 0), 1);
  EXPECT_EQ(t.get_net_pin_number(5, 0), 0);
  EXPECT_EQ(t.get_net_pin_number(5, 2), -1); // a flip-flop's unused LUT positions

  // The first 1.1 arrival met is at the clock generator, which never passes it on; the flip-flops
  // launch at 0 and receive their inputs at 1.1. m's two inputs tie.
  EXPECT_EQ(run.analyse(), 4);
  EXPECT_FLOAT_EQ(t.arrival_time(4), 1.1f);
  EXPECT_FLOAT_EQ(t.arrival_time(5), 1.1f);
  EXPECT_FLOAT_EQ(t.arrival_time(6), 1.1f);
  EXPECT_EQ(t.num_paths_from_sources(6), 2);
  EXPECT_FLOAT_EQ(t.arrival_time(2), 1.1f);  // launched by the flip-flop, not 2.2
  EXPECT_FLOAT_EQ(t.required_time(4), 1.1f); // sinks keep T,
  EXPECT_FLOAT_EQ(t.required_time(5), 1.1f); // even a flip-flop that drives a LUT input
  EXPECT_NEAR(t.required_time(3), 0.0, 1e-6);
}

TEST(TimingAnalysis, PathCountsSaturateOnDeepReconvergence) {
  // 40 diamonds in a row: stage i splits into x_i and y_i and joins again in s_i, doubling the
  // number of equally late paths, so s_i has 2^i of them, far beyond the int range.
  NetlistBuilder b;
  b.input("s0");
  b.output("s40");
  for (int i = 1; i <= 40; ++i) {
    const std::string prev = strprintf("s%d", i - 1), x = strprintf("x%d", i),
                      y = strprintf("y%d", i);
    b.lut(x, {prev});
    b.lut(y, {prev});
    b.lut(strprintf("s%d", i), {x, y});
  }
  TimingRun run(b);
  EXPECT_EQ(run.analyse(), 1);
  const TimingAnalysis& t = *run.timing;
  EXPECT_EQ(t.num_paths_from_sources(2 + 3 * 29 + 2), 1 << 30); // s30
  EXPECT_EQ(t.num_paths_from_sources(2 + 3 * 30 + 2), INT_MAX); // s31
  EXPECT_EQ(t.num_paths_from_sources(1), INT_MAX);
  for (int block = 0; block < run.netlist.num_blocks(); ++block) {
    EXPECT_GE(t.num_paths_to_sinks(block), 1);
    if (block < 2)
      continue; // pads keep -1
    EXPECT_LE(t.criticality(block), 1.0 + 0.01 + 0.0001 + 1e-6) << block;
    EXPECT_GE(t.criticality(block), 1.0f) << block;
  }
}

TEST(TimingAnalysis, ZeroDelaysGiveNotANumberWithoutHarm) {
  TimingRun run(pad_lut_pad());
  EXPECT_EQ(run.analyse(TimingDelays{0.0f, 0.0f, 0.0f}), 0);
  const TimingAnalysis& t = *run.timing;
  EXPECT_TRUE(std::isnan(run.forward("a", 1)));
  EXPECT_TRUE(std::isnan(run.forward("b", 1)));
  for (int block = 0; block < 3; ++block)
    EXPECT_EQ(t.criticality(block), -1.0f);
  const std::span<const int> order = run.timing->blocks_by_criticality();
  EXPECT_EQ(std::vector<int>(order.begin(), order.end()), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(run.timing->get_most_critical_unclustered_block(run.cluster_of_block), 2);
}

TEST(TimingAnalysis, CombinationalLoopIsNeverEntered) {
  // 0 a, 1 out:r, 2 out:q, 3 r(a), 4 p(q), 5 q(p).
  NetlistBuilder b;
  b.input("a");
  b.output("r");
  b.output("q");
  b.lut("r", {"a"});
  b.lut("p", {"q"});
  b.lut("q", {"p"});
  TimingRun run(b);
  EXPECT_EQ(run.analyse(), 1);
  const TimingAnalysis& t = *run.timing;
  EXPECT_EQ(t.arrival_time(4), 0.0f);
  EXPECT_EQ(t.arrival_time(5), 0.0f);
  EXPECT_FLOAT_EQ(t.required_time(5), 1.1f); // reached from out:q, but never passed on
  EXPECT_FLOAT_EQ(t.required_time(4), 2.2f);
  EXPECT_FLOAT_EQ(t.pin_slack(run.netlist_net("q"), 1), 2.2f); // out:q is q's first sink
  EXPECT_FLOAT_EQ(t.pin_slack(run.netlist_net("p"), 1), 1.1f);
}

TEST(TimingAnalysis, OverdiscoveredBlockEndsTheRun) {
  Netlist netlist = pad_lut_pad().build();
  netlist.blocks[2].pin_count = 1; // claims no input, yet is a sink of a
  ClockNets is_clock(netlist.nets.size());
  std::vector<int> clusters = unclustered_map(netlist);
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  const std::unique_ptr<TimingAnalysis> analysis = make_timing_analysis(netlist, is_clock, console);
  TimingAnalysis& timing = *analysis;
  try {
    timing.calculate_timing_information({}, clusters);
    FAIL() << "expected the run to end";
  } catch (const RunError& e) {
    EXPECT_EQ(e.status(), 1);
  }
  EXPECT_EQ(out.str(),
            "ERROR in distance_from_sources, a block has been discoveredmore times than its number "
            "of inputs warrants\n");
  EXPECT_EQ(err.str(), "");
}

} // namespace
} // namespace ploxen::test

// The timing graph's pass edges: finding an edge's step from the step kept per run of edges
// (every edge of both passes, and any range of edges walked with their steps, on netlists whose
// steps are a single edge, span several runs, or start and end on a run's boundary), and the
// graph built on two threads against the one built on one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/netlist_builder.h"
#include "support/random_netlist.h"
#include "support/test_support.h"
#include "support/thread_pool.h"
#include "timing/timing_graph.h"

namespace ploxen::test {
namespace {

// Input `a` drives `wide` LUTs (one step of `wide` forward edges), each of which drives one LUT
// of a chain of `narrow` single-edge steps; every chain ends at an output pad.
NetlistBuilder wide_and_narrow(int wide, int narrow) {
  NetlistBuilder builder;
  builder.input("a");
  for (int w = 0; w < wide; ++w) {
    std::string previous = "a";
    for (int n = 0; n <= narrow; ++n) {
      const std::string out = "w" + std::to_string(w) + "_" + std::to_string(n);
      builder.lut(out, {previous});
      previous = out;
    }
    builder.output(previous);
  }
  return builder;
}

template <class Step>
void expect_steps_found(const PassEdges<Step>& pass, std::mt19937& rng, const char* name) {
  SCOPED_TRACE(name);
  for (int e = 0; e < pass.num_edges; ++e) {
    const int s = pass.step_of(e);
    ASSERT_TRUE(s >= 0 && pass.begin(s) <= e && e < pass.steps[s].edges_end) << "edge " << e;
  }
  for (int round = 0; round < 50 && pass.num_edges > 0; ++round) {
    const int first = static_cast<int>(rng() % pass.num_edges);
    const int end = first + static_cast<int>(rng() % (pass.num_edges - first + 1));
    int next = first;
    pass.for_each_edge(first, end, [&](int e, int s) {
      EXPECT_EQ(e, next);
      EXPECT_TRUE(pass.begin(s) <= e && e < pass.steps[s].edges_end) << "edge " << e;
      ++next;
    });
    EXPECT_EQ(next, end) << "from " << first;
  }
}

TEST(PassEdges, EveryEdgeFindsItsStep) {
  std::mt19937 rng(77);
  std::vector<NetlistBuilder> builders = {wide_and_narrow(1, 200), wide_and_narrow(64, 1),
                                          wide_and_narrow(129, 2), wide_and_narrow(3, 70)};
  for (int round = 0; round < 4; ++round)
    builders.push_back(random_timing_netlist(rng, {4, 400}));
  for (const NetlistBuilder& builder : builders) {
    const Netlist netlist = builder.build();
    const ClockNets is_clock = builder.is_clock();
    const TimingGraph graph(netlist, is_clock);
    ASSERT_GT(graph.forward.num_edges, 0);
    expect_steps_found(graph.forward, rng, "forward");
    expect_steps_found(graph.backward, rng, "backward");
  }
}

template <class Step> void expect_same_steps(const PassEdges<Step>& a, const PassEdges<Step>& b) {
  ASSERT_EQ(a.steps.size(), b.steps.size());
  for (size_t s = 0; s < a.steps.size(); ++s) {
    EXPECT_EQ(a.steps[s].block, b.steps[s].block) << "step " << s;
    EXPECT_EQ(a.steps[s].edges_end, b.steps[s].edges_end) << "step " << s;
  }
  EXPECT_EQ(a.far_end, b.far_end);
  EXPECT_EQ(a.step_at_run, b.step_at_run);
  EXPECT_EQ(a.step_of_block, b.step_of_block);
  EXPECT_EQ(a.far_begin, b.far_begin);
  EXPECT_EQ(a.far_edges, b.far_edges);
}

// Large enough for the second thread; a chain of LUTs through its middle keeps the backward walk
// long while the forward one runs.
TEST(TimingGraphBuild, TwoThreadsBuildTheGraphOfOne) {
  std::mt19937 rng(5);
  NetlistBuilder builder = random_timing_netlist(rng, {4, 24000});
  const Netlist netlist = builder.build();
  ASSERT_GE(netlist.pin_storage.size(), size_t{1} << 16);
  const ClockNets is_clock = builder.is_clock();
  ThreadPool pool(2);
  const TimingGraph alone(netlist, is_clock);
  const TimingGraph paired(netlist, is_clock, &pool);
  EXPECT_EQ(alone.net_pin_number, paired.net_pin_number);
  EXPECT_EQ(alone.inputs.begin, paired.inputs.begin);
  EXPECT_EQ(alone.inputs.slot, paired.inputs.slot);
  EXPECT_EQ(alone.inputs.of_slot, paired.inputs.of_slot);
  EXPECT_EQ(alone.block_at_position, paired.block_at_position);
  EXPECT_EQ(alone.sinks, paired.sinks);
  EXPECT_EQ(alone.unsettled_blocks, paired.unsettled_blocks);
  EXPECT_EQ(alone.required_times_final, paired.required_times_final);
  expect_same_steps(alone.forward, paired.forward);
  expect_same_steps(alone.backward, paired.backward);
  for (size_t s = 0; s < alone.backward.steps.size(); ++s)
    EXPECT_EQ(alone.backward.steps[s].settles_slacks, paired.backward.steps[s].settles_slacks);
}

} // namespace
} // namespace ploxen::test

// The detour search compared with its one-heap form destination by destination: the files show
// only each net's largest distance and whether it came in the last step, while the search's
// callers may rely on every destination's distance and step.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "metrics/detour_search.h"
#include "metrics/metric_graph.h"
#include "support/netlist_builder.h"
#include "support/random_netlist.h"

namespace ploxen::test {
namespace {

// A measured net's distinct blocks in pin order, each at its first pin; none for other nets.
std::vector<int> distinct_blocks(const Netlist& netlist, int net) {
  std::vector<int> blocks;
  if (!is_measured_net(netlist.nets[net]))
    return blocks;
  for (int b : netlist.pins(net)) {
    if (b >= 0 && std::find(blocks.begin(), blocks.end(), b) == blocks.end())
      blocks.push_back(b);
  }
  return blocks;
}

// Every destination's distance and step, from both forms, for a search from the net's first
// block towards the others in `destinations` order. The bucket form may walk a graph of the same
// netlist whose links hold fewer pin bits.
void expect_same_reaches(const MetricGraph& graph, int net, int limit,
                         const std::vector<int>& destinations, int source,
                         const MetricGraph* bucket_graph = nullptr) {
  DetourSearch buckets(bucket_graph != nullptr ? *bucket_graph : graph, limit, true);
  DetourSearch heap(graph, limit, false);
  const std::vector<DetourReach> expected = heap.run(source, net, destinations);
  const std::vector<DetourReach>& actual = buckets.run(source, net, destinations);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t d = 0; d < expected.size(); ++d) {
    SCOPED_TRACE("destination " + std::to_string(destinations[d]));
    EXPECT_EQ(actual[d].distance, expected[d].distance);
    EXPECT_EQ(actual[d].step, expected[d].step);
  }
}

// s drives big into x1..xn and takes m, which also feeds x1..xn: without big, every x ties
// with m's driver, declared among them, in the first distance s reaches.
Netlist tied_destinations(int n) {
  NetlistBuilder b(4);
  b.input("i");
  for (int k = 1; k <= n; ++k) {
    if (k == n / 2 + 1)
      b.lut("m", {"i"});
    b.lut("x" + std::to_string(k), {"big", "m"});
  }
  b.lut("big", {"m"});
  return b.build();
}

TEST(DetourSearch, DestinationsTiedAtOneDistanceTakeTheirStepsByBlockIndex) {
  // Few destinations in the tie are ranked one by one, many in a sorted copy; limits inside the
  // tie settle it block by block.
  for (int n : {3, 12}) {
    Netlist netlist = tied_destinations(n);
    MetricGraph graph(netlist);
    const int big = net_named(netlist, "big");
    const std::vector<int> blocks = distinct_blocks(netlist, big);
    std::vector<int> destinations(blocks.begin() + 1, blocks.end());
    const int source = blocks[0];
    std::reverse(destinations.begin(), destinations.end());
    destinations.push_back(destinations[1]); // a block listed twice
    for (int limit = 1; limit <= n + 2; ++limit) {
      SCOPED_TRACE(std::to_string(n) + " destinations, limit " + std::to_string(limit));
      expect_same_reaches(graph, big, limit, destinations, source);
    }
    DetourSearch search(graph, n + 2, true);
    std::vector<int> steps;
    for (const DetourReach& reach : search.run(source, big, destinations))
      steps.push_back(reach.step);
    EXPECT_EQ(steps[1], 0); // a block listed twice is reported in its last place
    steps.erase(steps.begin() + 1);
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(steps.front(), 1);
    EXPECT_EQ(steps.back(), n + 1); // m's driver takes one step among them
  }
}

TEST(DetourSearch, LimitInsideATieTooLargeToGatherWholeSettlesByIndex) {
  // The tie holds more blocks than the last distance gathers whole, so a limit inside it merges
  // the offering nets' lists by block index and stops at the limit.
  constexpr int n = 4200;
  Netlist netlist = tied_destinations(n);
  MetricGraph graph(netlist);
  const int big = net_named(netlist, "big");
  const std::vector<int> blocks = distinct_blocks(netlist, big);
  std::vector<int> destinations(blocks.begin() + 1, blocks.end());
  std::reverse(destinations.begin(), destinations.end());
  for (int limit : {1, 2, 2500, n, n + 1}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    expect_same_reaches(graph, big, limit, destinations, blocks[0]);
  }
}

TEST(DetourSearch, EveryDestinationMatchesTheOneHeapOnRandomNetlists) {
  std::mt19937 rng(4417);
  const int limits[] = {1, 2, 3, 5, 8, 13, 1000};
  for (int round = 0; round < 200; ++round) {
    MetricNetlist r = random_metric_netlist(rng);
    MetricGraph graph(r.netlist);
    // Every other round, the bucket form reads the pins of nets of three or more from beside the
    // links, as it does for the largest nets of large netlists.
    MetricGraph narrow(r.netlist, round % 2 == 0 ? 2 : 31);
    const int limit = limits[round % std::size(limits)];
    for (int net = 0; net < graph.num_nets(); ++net) {
      const std::vector<int> blocks = distinct_blocks(r.netlist, net);
      if (blocks.size() < 2)
        continue;
      std::vector<int> destinations(blocks.begin() + 1, blocks.end());
      std::shuffle(destinations.begin(), destinations.end(), rng);
      SCOPED_TRACE("round " + std::to_string(round) + ", net " + std::to_string(net));
      expect_same_reaches(graph, net, limit, destinations, blocks[0], &narrow);
      if (HasFailure())
        return;
    }
  }
}

} // namespace
} // namespace ploxen::test

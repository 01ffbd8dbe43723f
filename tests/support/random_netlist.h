// Random packed netlists, built by name, for the tests that hold an efficient form against its
// literal one. Each family makes what its subject must survive: the clusterer only netlists it
// accepts; the net metrics and the timing analysis also nets met twice by one block, loops and
// clocks on odd pins.
#pragma once

#include <random>
#include <vector>

#include "netlist/netlist.h"
#include "support/netlist_builder.h"

namespace ploxen::test {

int uniform(std::mt19937& rng, int low, int high); // in [low, high]
bool chance(std::mt19937& rng, double p);
template <typename T> const T& pick(std::mt19937& rng, const std::vector<T>& items) {
  return items[uniform(rng, 0, static_cast<int>(items.size()) - 1)];
}

// Netlists the clusterer accepts: no clock on a LUT input, no LUT input twice; sequential loops,
// clocks made by logic, LUTs feeding themselves and high-fanout nets.
struct ClusterableShape {
  int lut_size = 4;
  int num_inputs = 6;
  int num_outputs = 4;
  int num_logic = 40;
  int num_clocks = 1;
  int num_logic_clocks = 0;      // clocks driven by a LUT rather than by an input pad
  double flip_flop_share = 0.3;  // of the logic blocks
  double packed_share = 0.7;     // of the flip-flops, packed with a LUT
  double wide_net_share = 0.05;  // chance that an input picks one of a few high-fanout nets
  double self_feed_share = 0.03; // chance that a LUT feeds one of its inputs from its output
  bool with_densities = true;
  double silent_share = 0.0; // with densities: chance that a net has none (density 0)
};

ClusterableShape random_clusterable_shape(std::mt19937& rng);
Netlist random_clusterable_netlist(const ClusterableShape& shape, std::mt19937& rng);

// Small netlists for the detour metrics: high-fanout nets, nets met twice by one block, pads,
// clock nets (some named clk or pclk), packed flip-flops lying on more nets than a block links
// through, long chains, cycles, and net numbers that do not follow block numbers.
struct MetricNetlist {
  Netlist netlist;
  int lut_size;
};

MetricNetlist random_metric_netlist(std::mt19937& rng);

// Netlists for the timing analysis: loops, self-loops, repeated inputs, flip-flops and clocks on
// odd pins.
struct TimingNetlistShape {
  int lut_size = 4;
  int max_luts = 25;
};

NetlistBuilder random_timing_netlist(std::mt19937& rng, const TimingNetlistShape& shape = {});

// Makes a few pin lists disagree with the blocks, the way a faulty netlist could: a block's pin
// count off by one, a sink pin missing from a net, a net naming the wrong driver.
void damage_pin_lists(Netlist& netlist, std::mt19937& rng);

} // namespace ploxen::test

// The bookkeeping of the clustering: the per-block cluster map and attraction values, the per-net
// counts of the cluster under construction, and its marked lists.
#pragma once

#include <cstdint>
#include <vector>

#include "cluster/cluster_params.h"
#include "netlist/architecture.h"
#include "netlist/cluster_map.h"
#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// `sharinggain` / `hillgain` of a block that no net of the cluster under construction attracts.
// It lies below the start value of every best-value search, so such a block never wins on it.
constexpr int NOT_ATTRACTED = -10000;

// How the partial attraction values combine into `gain`; fixed for the whole run.
struct GainRule {
  double alpha = 0.0;
  double beta = 0.0;
  bool timing_driven = false;
  bool connection_driven = false;
  bool power_driven = false;
  float gain_for_each_net_shared = 0.0f;
  float power_gain_for_each_net_shared = 0.0f;
  float avg_dens = 0.0f;
};

// The one high-fanout net of the cluster under construction whose sinks are attracted without
// being visited. Such a sink ("lazy") holds the values a first attraction by this net gives; it
// gets them written out ("materialized") as soon as anything else touches it.
struct LazyNet {
  int net = OPEN;
  double weight = 0.0; // the power weight the net brings to each sink
  int entry = 0;       // its place in the cluster's sequence of attracting net entries
  float gain = 0.0f;   // `gain` of every lazy sink
  uint32_t epoch = 0;  // counts the nets taken lazily over the run
};

struct ClusterState {
  int lut_size = 0;
  int first_clusterable_block = OPEN;
  GainRule rule;

  // Per block.
  std::vector<int> cluster_of_block; // cluster index, UNCLUSTERED or PAD_CLUSTER
  std::vector<int> num_ext_inputs;   // defined for logic blocks only
  std::vector<float> gain;
  std::vector<int> sharinggain;
  std::vector<int> hillgain;
  std::vector<int> connectiongain;
  std::vector<float> lengthgain;
  std::vector<float> powergain;
  // Where the literal list of attracted blocks would hold the block: (entry of the net that first
  // attracted it in this cluster, the block's pin index on that net).
  std::vector<long long> mark_order;
  // Per block and pin position: the pin index of the block on that pin's net, counting the net's
  // pins from the first one that attraction visits.
  std::vector<int> attracted_pin;

  // Per net, for the cluster under construction.
  std::vector<int> num_pins_of_net_in_cluster;
  std::vector<uint8_t> net_output_in_cluster;
  std::vector<uint8_t> net_output_feeds_driving_block_input; // fixed for the run
  std::vector<int> unclustered_on_net; // unclustered logic blocks among the pins attraction visits

  // The cluster under construction.
  std::vector<int> marked_nets;   // nets with a pin in the cluster, in order of their first pin
  std::vector<int> marked_blocks; // blocks attracted to the cluster, in order of first attraction
  std::vector<int> cluster_clock_nets; // the marked nets that are clock nets
  std::vector<int> cluster_members;    // cluster_size entries, OPEN where empty
  int num_cluster_members = 0;
  int net_entries = 0; // attracting nets that have entered the cluster
  LazyNet lazy;
  int num_lazy_marked = 0; // lazy sinks, attracted but absent from `marked_blocks`
  // Unattracted blocks that were given connection or timing attraction anyway; an attraction
  // must take these values into account.
  std::vector<int> leftover_blocks;

  int num_blocks() const { return static_cast<int>(cluster_of_block.size()); }
  // Counts the lazy sinks too: they are attracted as much as the blocks in `marked_blocks`.
  int num_marked_blocks() const { return static_cast<int>(marked_blocks.size()) + num_lazy_marked; }
  bool is_marked(int block) const { return sharinggain[block] != NOT_ATTRACTED; }
  bool is_unclustered(int block) const { return cluster_of_block[block] == UNCLUSTERED; }
};

// A clock net is new to a cluster unless some block inside already uses it: its driver alone
// inside does not count. `pins_inside` and `output_inside` describe the net in the cluster before
// the block in question joins.
inline bool clock_is_new_to_cluster(int pins_inside, bool output_inside) {
  return pins_inside == 0 || (pins_inside == 1 && output_inside);
}

// Counters of the cluster under construction, kept by the driver and changed by add_to_cluster.
struct ClusterCounters {
  int inputs_used = 0;
  int clocks_used = 0;
  int blocks_in_cluster = 0;
};

// Inputs of a block fed from outside the block (an input fed by its own output does not count).
int num_ext_inputs(const Netlist& netlist, int block, Console& console);

// Allocates and initialises every array above (prints "Average Density = %f\n" on the way) and
// ends the run if the logic blocks do not directly follow the pads.
ClusterState init_cluster_state(const Netlist& netlist, const ArchitectureParams& arch,
                                const ClusterParams& params, Console& console);

// Clears what the closed cluster left in the state, touching only its marked blocks and nets.
void reset_cluster_state(ClusterState& state);

} // namespace ploxen

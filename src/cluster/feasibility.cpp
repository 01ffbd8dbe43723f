/*
 * Judges whether a candidate block fits the open cluster by comparing what its nets would add,
 * read from the cluster's pin counts without changing them, with the inputs and clocks left.
 */
#include "cluster/feasibility.h"

namespace ploxen {

int new_inputs_needed(const Netlist& netlist, const ClusterState& state, int block,
                      const ClockNets& is_clock) {
  const Block& b = netlist.blocks[block];
  int out = b.nets[0];
  int needed = 0;
  // Adding the driver of a net that already enters the cluster turns that input internal.
  if (out != OPEN && state.num_pins_of_net_in_cluster(out) > 0 && is_clock[out] == 0)
    --needed;
  for (int i = 1; i <= state.lut_size(); ++i) {
    int net = b.nets[i];
    // A net the block drives itself needs no cluster input. Each pin counts separately, so a net
    // repeated among the inputs would count twice.
    if (net != OPEN && state.num_pins_of_net_in_cluster(net) == 0 && net != out)
      ++needed;
  }
  return needed;
}

bool clock_net_in_use(const ClusterState& state, int clock_net) {
  return !clock_is_new_to_cluster(state.num_pins_of_net_in_cluster(clock_net),
                                  state.net_output_in_cluster(clock_net));
}

int new_clocks_needed(const Netlist& netlist, const ClusterState& state, int block) {
  int clock = netlist.clock_net(block);
  if (clock == OPEN)
    return 0;
  return clock_net_in_use(state, clock) ? 0 : 1;
}

bool clocks_feasible(const Netlist& netlist, const ClusterState& state, int block,
                     int /*inputs_left*/, int clocks_left, const ClockNets& /*is_clock*/) {
  // With 0 clocks left, an unclocked block or one on a clock already in use still passes.
  return clocks_left - new_clocks_needed(netlist, state, block) >= 0;
}

bool inputs_and_clocks_feasible(const Netlist& netlist, const ClusterState& state, int block,
                                int inputs_left, int clocks_left, const ClockNets& is_clock) {
  // A full cluster can still accept a block: with 0 inputs left, one new input and one absorbed
  // net need 1 - 1 = 0.
  int inputs_after = inputs_left - new_inputs_needed(netlist, state, block, is_clock);
  return clocks_feasible(netlist, state, block, inputs_after, clocks_left, is_clock) &&
         inputs_after >= 0;
}

} // namespace ploxen

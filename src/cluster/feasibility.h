// Whether a block still fits into the cluster under construction.
#pragma once

#include <vector>

#include "cluster/cluster_state.h"
#include "netlist/netlist.h"

namespace ploxen {

// Inputs the block would add to the cluster: its input nets not yet in the cluster, less the one
// its output frees when that net already enters the cluster as an input. From -1 to K.
int new_inputs_needed(const Netlist& netlist, const ClusterState& state, int block,
                      const ClockNets& is_clock);

// Clocks the block would add to the cluster (0 or 1).
int new_clocks_needed(const Netlist& netlist, const ClusterState& state, int block);

// Whether a block clocked by `clock_net` can join without using a new clock: some clock pin of
// the cluster already uses the net (its driver alone inside does not count).
bool clock_net_in_use(const ClusterState& state, int clock_net);

bool clocks_feasible(const Netlist& netlist, const ClusterState& state, int block, int inputs_left,
                     int clocks_left, const ClockNets& is_clock);
bool inputs_and_clocks_feasible(const Netlist& netlist, const ClusterState& state, int block,
                                int inputs_left, int clocks_left, const ClockNets& is_clock);

} // namespace ploxen

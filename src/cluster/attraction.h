// The steps by which a net entering the cluster attracts blocks, and the lazy form of that
// attraction for a net with very many unclustered sinks.
//
// Visiting every sink of a net that enters almost every cluster (a reset, a global enable) would
// cost its fanout per cluster. Instead such a net is entered lazily: its sinks that nothing else
// attracts ("lazy" sinks) all hold the same, fully determined values, so the candidate search
// can rank them as a group and only the sinks that something else touches are written out
// ("materialized"), with the values and the place in the attraction order they would have had.
#pragma once

#include "cluster/cluster_run.h"

namespace ploxen {

// Sort key of a block's place in the order of first attraction.
inline long long attraction_order(int entry, int pin_index) {
  return (static_cast<long long>(entry) << 32) | static_cast<unsigned>(pin_index);
}

// The block's pin index on the net among the pins attraction visits, or -1 if not on it.
int attracted_pin_on(const ClusterState& state, const Netlist& netlist, int block, int net);

// Attraction values combined into `gain`.
float combine_gain(const GainRule& rule, int sharing, int connection, float length, float power);

// First attraction of an unattracted block by a net at (entry, pin index).
void mark_block(ClusterRun& run, int block, int net, double weight, int entry, int pin_index);
// A further net of an attracted block enters the cluster.
void attract_again(ClusterRun& run, int block, int net, double weight);

bool is_lazy(const ClusterState& state, const Netlist& netlist, int block);
// Writes out a lazy sink's values when it is lazy; true if it was.
bool materialize_if_lazy(ClusterRun& run, int block);
// Writes out every lazy sink of the lazy net, which then stops being lazy.
void materialize_all_lazy(ClusterRun& run);

// Whether the net, entering at `pin` of a member, should be entered lazily.
bool should_enter_lazily(ClusterRun& run, int net, int pin, double weight);
// Enters the net lazily: only the blocks already attracted (and the rare unattracted ones that
// hold other attraction) are visited.
void enter_lazily(ClusterRun& run, int net, double weight, int entry);

// `cluster_of_block` of the block has left (delta -1) or returned to (delta +1) UNCLUSTERED.
void count_unclustered(ClusterState& state, const Netlist& netlist, int block, int delta);

// A block with connection or timing attraction but not attracted by any net.
void note_leftover(ClusterState& state, int block);

} // namespace ploxen

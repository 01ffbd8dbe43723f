#include "cluster/add_to_cluster.h"

#include "cluster/attraction.h"
#include "cluster/gains.h"

namespace ploxen {

void add_to_cluster(ClusterRun& run, int block, int cluster_index, ClusterCounters& counters) {
  ClusterState& state = run.state;
  const Block& b = run.netlist.blocks[block];
  int lut_size = state.lut_size;
  bool global_clocks = run.arch.global_clocks;

  // A lazy block is written out while it still is one, so that its values stay what they were.
  materialize_if_lazy(run, block);
  state.cluster_of_block[block] = cluster_index;
  count_unclustered(state, run.netlist, block, -1);
  ++counters.blocks_in_cluster;
  run.search.block_clustered(state, block, false);

  // The output goes first, so that an input fed by the block's own output is never new.
  int out = b.nets[0];
  if (out != OPEN) {
    mark_and_update_partial_gain(run, out, run.is_clock[out] == 1 && global_clocks, block, 0);
    state.net_output_in_cluster[out] = 1;
    if (state.num_pins_of_net_in_cluster[out] >= 2 && run.is_clock[out] == 0) {
      --counters.inputs_used;
    }
  }
  for (int i = 1; i <= lut_size; ++i) {
    int net = b.nets[i];
    if (net == OPEN)
      continue;
    mark_and_update_partial_gain(run, net, false, block, i);
    if (state.num_pins_of_net_in_cluster[net] == 1)
      ++counters.inputs_used;
  }
  int clock = run.netlist.clock_net(b);
  if (clock != OPEN) {
    mark_and_update_partial_gain(run, clock, global_clocks, block, lut_size + 1);
    // Counted as before the block joined, its own clock pin taken off again.
    if (clock_is_new_to_cluster(state.num_pins_of_net_in_cluster[clock] - 1,
                                state.net_output_in_cluster[clock] == 1)) {
      ++counters.clocks_used;
    }
  }
  run.search.recompute_gains(state);
}

void open_cluster(ClusterRun& run, ClusterCounters& counters) {
  reset_cluster_state(run.state);
  run.search.cluster_reset(run.state);
  counters = {};
}

void add_member(ClusterRun& run, int block, int cluster_index, ClusterCounters& counters) {
  ClusterState& state = run.state;
  state.cluster_members[state.num_cluster_members++] = block;
  add_to_cluster(run, block, cluster_index, counters);
}

void close_cluster(ClusterRun& run) {
  run.search.cluster_closed(run.state);
}

} // namespace ploxen

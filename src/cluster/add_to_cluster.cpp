#include "cluster/add_to_cluster.h"

#include "cluster/gains.h"

namespace ploxen {

namespace {

// The nets of a joining block lead to their records, their pin lists and the blocks on them, each
// found only once the one before has arrived: loading each level for all the nets at once lets
// the loads of different nets overlap instead of each chain waiting for the one before.
void prefetch_attraction(const ClusterRun& run, int block) {
  const ClusterState& state = run.state;
  const Block& b = run.netlist.blocks[block];
  int last = state.lut_size();
  for (int i = 0; i <= last; ++i) {
    if (b.nets[i] != OPEN)
      state.prefetch_net(b.nets[i]);
  }
  for (int i = 0; i <= last; ++i) {
    if (b.nets[i] != OPEN)
      state.prefetch_pins(b.nets[i]);
  }
  // Only a net entering the cluster visits its blocks, unless timing attraction follows its
  // connections too.
  bool every_net = run.timing != nullptr;
  for (int i = 0; i <= last; ++i) {
    int net = b.nets[i];
    if (net != OPEN && (every_net || state.num_pins_of_net_in_cluster(net) == 0))
      state.prefetch_blocks_on(net);
  }
}

} // namespace

void add_to_cluster(ClusterRun& run, int block, int cluster_index, ClusterCounters& counters) {
  ClusterState& state = run.state;
  const Block& b = run.netlist.blocks[block];
  int lut_size = state.lut_size();
  bool global_clocks = run.arch.global_clocks;

  prefetch_attraction(run, block);
  state.add_block(block, cluster_index, false);
  ++counters.blocks_in_cluster;

  // The output goes first, so that an input fed by the block's own output is never new.
  int out = b.nets[0];
  if (out != OPEN) {
    mark_and_update_partial_gain(run, out, run.is_clock[out] == 1 && global_clocks, block, 0);
    if (state.num_pins_of_net_in_cluster(out) >= 2 && run.is_clock[out] == 0) {
      --counters.inputs_used;
    }
  }
  for (int i = 1; i <= lut_size; ++i) {
    int net = b.nets[i];
    if (net == OPEN)
      continue;
    mark_and_update_partial_gain(run, net, false, block, i);
    if (state.num_pins_of_net_in_cluster(net) == 1)
      ++counters.inputs_used;
  }
  int clock = run.netlist.clock_net(b);
  if (clock != OPEN) {
    mark_and_update_partial_gain(run, clock, global_clocks, block, lut_size + 1);
    // Counted as before the block joined, its own clock pin taken off again.
    if (clock_is_new_to_cluster(state.num_pins_of_net_in_cluster(clock) - 1,
                                state.net_output_in_cluster(clock))) {
      ++counters.clocks_used;
    }
  }
  state.recompute_gains();
}

void open_cluster(ClusterRun& run, ClusterCounters& counters) {
  run.state.reset();
  counters = {};
}

void close_cluster(ClusterRun& run) {
  run.state.close_cluster();
}

} // namespace ploxen

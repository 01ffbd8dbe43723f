#include "cluster/hill_climbing.h"

#include <span>

#include "cluster/candidate_search.h"
#include "cluster/cluster_check.h"
#include "cluster/gains.h"

namespace ploxen {

namespace {

// An unclustered block with the fewest external inputs that fits by clocks, attracted or not.
int fewest_inputs_block(ClusterRun& run, int clocks_left) {
  for (int e = 0; e <= run.state.lut_size(); ++e) {
    int block = run.search.get_block_by_num_ext_inputs(run.state, e, clocks_left, true);
    if (block != OPEN)
      return block;
  }
  return OPEN;
}

// The attracted block wins unless it costs more inputs than the other block would even if none
// of that block's inputs were already in the cluster.
int choose_block(const ClusterState& state, int attracted, int fewest) {
  if (attracted == OPEN)
    return fewest;
  if (fewest == OPEN)
    return attracted;
  return state.hillgain(attracted) < -state.num_ext_inputs(fewest) ? fewest : attracted;
}

// Pin additions for a climbed block. Clock nets are handled as global here whatever the run's
// setting, so they attract nothing.
void add_pins(ClusterRun& run, int block, int& clocks_left) {
  const ClusterState& state = run.state;
  const Block& b = run.netlist.blocks[block];
  int out = b.nets[0];
  if (out != OPEN)
    mark_and_update_partial_gain(run, out, run.is_clock[out] == 1, block, 0);
  for (int i = 1; i <= state.lut_size(); ++i) {
    if (b.nets[i] != OPEN)
      mark_and_update_partial_gain(run, b.nets[i], false, block, i);
  }
  int clock = run.netlist.clock_net(b);
  if (clock != OPEN) {
    mark_and_update_partial_gain(run, clock, true, block, state.lut_size() + 1);
    if (clock_is_new_to_cluster(state.num_pins_of_net_in_cluster(clock) - 1,
                                state.net_output_in_cluster(clock)))
      --clocks_left;
  }
}

void take_back_last(ClusterRun& run, int& added) {
  run.state.take_back_last();
  --added;
}

int cluster_inputs(ClusterRun& run, HillClimbState& hill) {
  const ClusterState& state = run.state;
  if (hill.pins_in_cluster.empty()) {
    hill.pins_in_cluster.assign(run.netlist.num_nets(), 0);
    hill.output_in_cluster.assign(run.netlist.num_nets(), 0);
  }
  std::span<const int> members = state.cluster_members().first(state.num_cluster_members());
  return count_inputs_and_clocks(run.netlist, members, run.is_clock, hill.pins_in_cluster,
                                 hill.output_in_cluster)
      .inputs;
}

} // namespace

int hill_climbing(ClusterRun& run, HillClimbState& hill, int inputs_left, int clocks_left,
                  int blocks_in_cluster, int cluster_index) {
  ClusterState& state = run.state;
  const int cluster_size = run.arch.cluster_size;
  if (hill.inputs_avail.empty()) {
    hill.inputs_avail.assign(cluster_size, 0);
    hill.block_added.assign(cluster_size, OPEN);
  }
  const int start = blocks_in_cluster; // E
  if (start == cluster_size)
    return 0;
  auto balance = [&](int position) -> int& { return hill.inputs_avail[position]; };

  balance(start - 1) = inputs_left;
  int added = 0; // A
  while (true) {
    int attracted = run.search.get_highest_hillgain_block(state, clocks_left);
    int fewest = fewest_inputs_block(run, clocks_left);
    if (attracted == OPEN && fewest == OPEN)
      break;
    // The choice reads `hillgain`, which a lazy sink holds only once materialized.
    if (attracted != OPEN)
      state.materialize(attracted);
    if (fewest != OPEN)
      state.materialize(fewest);
    int block = choose_block(state, attracted, fewest);

    balance(start + added) = balance(start - 1 + added) + state.hillgain(block);
    hill.block_added[start + added] = block;
    state.add_block(block, cluster_index, true);
    ++added;
    add_pins(run, block, clocks_left);

    // Stop when even one freed input per remaining place could not restore the balance.
    if ((cluster_size - start - added) + balance(start - 1 + added) < 0)
      break;
    if (added == cluster_size - start)
      break;
  }

  if (added > 0 && balance(start - 1 + added) < 0) {
    do {
      take_back_last(run, added);
    } while (added >= 1 && balance(start - 1 + added) < 0);
  }
  // The balance only estimates the inputs; the recount decides what the cluster may keep.
  while (added >= 1 && cluster_inputs(run, hill) > run.arch.inputs_per_cluster) {
    take_back_last(run, added);
  }
  return added;
}

} // namespace ploxen

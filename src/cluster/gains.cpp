#include "cluster/gains.h"

#include "cluster/attraction.h"

namespace ploxen {

namespace {

// A net feeding back into its own driver lists the driver among its sinks too; starting after
// the driver keeps it from being counted twice.
int first_attracted_pin(const ClusterState& state, int net) {
  return state.net_output_feeds_driving_block_input[net] ? 1 : 0;
}

// The net enters the cluster: shared-net, power and hill attraction flow to every unclustered
// block on it, once per cluster.
void attract_blocks_on_entering_net(ClusterRun& run, int net, int pin) {
  ClusterState& state = run.state;
  Net& record = run.netlist.nets[net];
  ++record.clusters_spanned;
  if (record.clusters_spanned == 1)
    run.search.net_entered_first_cluster(state, net);
  // Small nets entering their first cluster weigh triple: they are the ones a good clustering
  // can keep inside a cluster altogether.
  double weight = record.density;
  if (record.num_pins <= 3 && record.clusters_spanned == 1)
    weight = 3.0 * record.density;
  int entry = ++state.net_entries;
  if (should_enter_lazily(run, net, pin, weight)) {
    enter_lazily(run, net, weight, entry);
    return;
  }
  std::span<const int> pins = run.netlist.pins(net);
  bool any_lazy = state.lazy.net != OPEN;
  for (size_t k = first_attracted_pin(state, net); k < pins.size(); ++k) {
    int u = pins[k];
    if (!state.is_unclustered(u))
      continue;
    if (state.is_marked(u) || (any_lazy && materialize_if_lazy(run, u))) {
      attract_again(run, u, net, weight);
    } else {
      mark_block(run, u, net, weight, entry, int(k));
    }
  }
}

// Connection and timing attraction of a block: a lazy block is written out first, and an
// unattracted one is remembered, since a later attraction must keep its value.
void prepare_other_attraction(ClusterRun& run, int block) {
  if (run.state.lazy.net != OPEN)
    materialize_if_lazy(run, block);
}

void after_other_attraction(ClusterRun& run, int block) {
  if (run.state.is_marked(block)) {
    run.search.partials_changed(run.state, block);
  } else {
    note_leftover(run.state, block);
  }
}

// Connection attraction flows at every pin: to the driver when a sink joins, to every sink when
// the driver joins.
void add_connection_gain(ClusterRun& run, int net, int pin) {
  ClusterState& state = run.state;
  std::span<const int> pins = run.netlist.pins(net);
  if (pin != 0) {
    int driver = pins[0];
    if (state.is_unclustered(driver)) {
      prepare_other_attraction(run, driver);
      ++state.connectiongain[driver];
      after_other_attraction(run, driver);
    }
    return;
  }
  for (size_t k = 1; k < pins.size(); ++k) {
    int u = pins[k];
    if (!state.is_unclustered(u))
      continue;
    prepare_other_attraction(run, u);
    ++state.connectiongain[u];
    after_other_attraction(run, u);
  }
}

void raise_length_gain(ClusterRun& run, int block, float criticality) {
  if (criticality > run.state.lengthgain[block]) {
    prepare_other_attraction(run, block);
    run.state.lengthgain[block] = criticality;
    after_other_attraction(run, block);
  }
}

} // namespace

void mark_and_update_partial_gain(ClusterRun& run, int net, bool is_global_net, int block,
                                  int pin) {
  ClusterState& state = run.state;
  bool entering = state.num_pins_of_net_in_cluster[net] == 0;
  if (entering) {
    state.marked_nets.push_back(net);
    if (run.is_clock[net])
      state.cluster_clock_nets.push_back(net);
  }
  if (!is_global_net) {
    if (entering)
      attract_blocks_on_entering_net(run, net, pin);
    if (run.params.connection_driven && run.is_clock[net] == 0) {
      add_connection_gain(run, net, pin);
    } else if (run.params.timing_driven) {
      update_length_gain_values(run, net, block, pin);
    }
  }
  ++state.num_pins_of_net_in_cluster[net];
}

void update_length_gain_values(ClusterRun& run, int net, int block, int pin) {
  if (run.is_clock[net])
    return;
  ClusterState& state = run.state;
  std::span<const int> pins = run.netlist.pins(net);
  if (pin == 0) {
    // The block drives the net: each unclustered sink is valued at its own pin.
    for (size_t k = first_attracted_pin(state, net); k < pins.size(); ++k) {
      int u = pins[k];
      if (!state.is_unclustered(u))
        continue;
      raise_length_gain(run, u, run.timing->get_net_pin_backward_criticality(net, int(k)));
    }
    return;
  }
  // The block is a sink: the connection from the unclustered driver is valued at the block's pin.
  int driver = pins[0];
  if (!state.is_unclustered(driver))
    return;
  int position = run.timing->get_net_pin_number(block, pin);
  raise_length_gain(run, driver, run.timing->get_net_pin_forward_criticality(net, position));
}

void recompute_length_gain_values(ClusterRun& run) {
  ClusterState& state = run.state;
  int lut_size = state.lut_size;
  for (int b : state.marked_blocks)
    state.lengthgain[b] = 0.0f;
  for (int m = 0; m < state.num_cluster_members; ++m) {
    int member = state.cluster_members[m];
    const Block& block = run.netlist.blocks[member];
    int out = block.nets[0];
    if (out != OPEN && (run.is_clock[out] == 0 || !run.arch.global_clocks)) {
      update_length_gain_values(run, out, member, 0);
    }
    for (int i = 1; i <= lut_size; ++i) {
      if (block.nets[i] != OPEN)
        update_length_gain_values(run, block.nets[i], member, i);
    }
  }
  run.search.all_partials_changed(state);
}

float combined_gain(const ClusterState& state, int block) {
  return combine_gain(state.rule, state.sharinggain[block], state.connectiongain[block],
                      state.lengthgain[block], state.powergain[block]);
}

} // namespace ploxen

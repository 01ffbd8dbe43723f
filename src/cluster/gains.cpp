#include "cluster/gains.h"

#include "cluster/candidate_search.h"
#include "cluster/gain_mode.h"
#include "cluster/unclustered_pins.h"

namespace ploxen {

namespace {

// A net feeding back into its own driver lists the driver among its sinks too; starting after
// the driver keeps it from being counted twice.
int first_attracted_pin(const ClusterState& state, int net) {
  return state.net_output_feeds_driving_block_input(net) ? 1 : 0;
}

// Whether the net, entering at `pin` of a member, should be entered lazily.
bool should_enter_lazily(const ClusterRun& run, int net, int pin, double weight, double own) {
  const ClusterState& state = run.state;
  int sinks = state.unclustered_on_net(net);
  if (sinks <= run.search.high_fanout_threshold())
    return false;
  // A driver joining gives connection or timing attraction to every sink at once, which would
  // materialize them all right away.
  if (pin == 0 && run.is_clock[net] == 0 && state.mode().raises_at_each_pin != PinAttraction::none)
    return false;
  // The searches rank lazy sinks above every unattracted block, which needs a positive gain.
  float gain = state.first_attraction_gain(weight, own);
  if (!(gain > 0.0f))
    return false;
  // Only one net is lazy at a time; the larger one stays lazy.
  return state.lazy().net == OPEN || sinks > state.unclustered_on_net(state.lazy().net);
}

// The net enters the cluster: shared-net, power, hill attraction and the mode's own value flow to
// every unclustered block on it, once per cluster.
void attract_blocks_on_entering_net(ClusterRun& run, int net, int pin) {
  ClusterState& state = run.state;
  int entry = state.enter_net(net);
  // Small nets entering their first cluster weigh triple: they are the ones a good clustering
  // can keep inside a cluster altogether.
  const Net& record = run.netlist.nets[net];
  double weight = record.density;
  if (record.num_pins <= 3 && state.clusters_spanned(net) == 1)
    weight = 3.0 * record.density;
  const GainMode& mode = state.mode();
  double own = mode.own_value_of_net != nullptr ? mode.own_value_of_net(run.netlist, net) : 0.0;
  if (should_enter_lazily(run, net, pin, weight, own)) {
    state.enter_lazily(net, weight, own, entry);
    return;
  }
  bool any_lazy = state.lazy().net != OPEN;
  UnclusteredPins unclustered(state, net, first_attracted_pin(state, net));
  size_t k;
  int u;
  while (unclustered.next(k, u)) {
    if (state.is_marked(u) || (any_lazy && state.materialize(u))) {
      state.attract(u, net, weight, own);
    } else {
      state.mark(u, net, weight, own, entry, int(k));
    }
  }
}

// Connection attraction flows at every pin: to the driver when a sink joins, to every sink when
// the driver joins.
void add_connection_gain(ClusterRun& run, int net, int pin) {
  ClusterState& state = run.state;
  std::span<const int> pins = run.netlist.pins(net);
  if (pin != 0) {
    int driver = pins[0];
    if (state.is_unclustered(driver))
      state.raise_connection_gain(driver);
    return;
  }
  // The driver has joined, so every unclustered block that the net counts is a sink.
  UnclusteredPins unclustered(state, net, 1);
  size_t k;
  int u;
  while (unclustered.next(k, u))
    state.raise_connection_gain(u);
}

} // namespace

void mark_and_update_partial_gain(ClusterRun& run, int net, bool is_global_net, int block,
                                  int pin) {
  if (!is_global_net) {
    if (run.state.num_pins_of_net_in_cluster(net) == 0)
      attract_blocks_on_entering_net(run, net, pin);
    switch (run.state.mode().raises_at_each_pin) {
    case PinAttraction::none:
      break;
    case PinAttraction::connections:
      if (run.is_clock[net] == 0)
        add_connection_gain(run, net, pin);
      break;
    case PinAttraction::criticality:
      update_length_gain_values(run, net, block, pin);
      break;
    }
  }
  run.state.add_pin(net, pin == 0);
}

void update_length_gain_values(ClusterRun& run, int net, int block, int pin) {
  if (run.is_clock[net])
    return;
  ClusterState& state = run.state;
  std::span<const int> pins = run.netlist.pins(net);
  if (pin == 0) {
    // The block drives the net: each unclustered sink is valued at its own pin.
    UnclusteredPins unclustered(state, net, first_attracted_pin(state, net));
    size_t k;
    int u;
    while (unclustered.next(k, u))
      state.raise_length_gain(u, run.timing->get_net_pin_backward_criticality(net, int(k)));
    return;
  }
  // The block is a sink: the connection from the unclustered driver is valued at the block's pin.
  int driver = pins[0];
  if (!state.is_unclustered(driver))
    return;
  int position = run.timing->get_net_pin_number(block, pin);
  state.raise_length_gain(driver, run.timing->get_net_pin_forward_criticality(net, position));
}

void recompute_length_gain_values(ClusterRun& run) {
  ClusterState& state = run.state;
  // A mode that raises no criticality keeps no `lengthgain` to rebuild.
  if (state.mode().raises_at_each_pin != PinAttraction::criticality)
    return;
  int lut_size = state.lut_size();
  state.clear_length_gains();
  for (int m = 0; m < state.num_cluster_members(); ++m) {
    int member = state.cluster_members()[m];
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
}

} // namespace ploxen

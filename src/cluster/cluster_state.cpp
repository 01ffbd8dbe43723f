#include "cluster/cluster_state.h"

#include <algorithm>

namespace ploxen {

namespace {

// Weighted by pin count, so that high-fanout nets dominate the average as they dominate power.
float average_density(const Netlist& netlist) {
  double weighted_sum = 0.0;
  double pin_sum = 0.0;
  for (const Block& block : netlist.blocks) {
    int out = block.nets[0];
    if (out == OPEN)
      continue;
    const Net& net = netlist.nets[out];
    weighted_sum += static_cast<double>(net.num_pins) * net.density;
    pin_sum += net.num_pins;
  }
  // Without any pin there is nothing to average; 0 keeps the power term out of the gains.
  if (pin_sum == 0.0)
    return 0.0f;
  return static_cast<float>(weighted_sum / pin_sum);
}

GainRule make_gain_rule(const ArchitectureParams& arch, const ClusterParams& params,
                        float avg_dens) {
  GainRule rule;
  rule.alpha = params.alpha;
  rule.beta = params.beta;
  rule.timing_driven = params.timing_driven;
  rule.connection_driven = params.connection_driven;
  rule.power_driven = params.power_driven;
  rule.avg_dens = avg_dens;
  // The nets a block can share with a cluster: its output, its inputs and, unless clocks are
  // routed globally, its clock.
  double shareable = arch.lut_size + (arch.global_clocks ? 1 : 2);
  rule.gain_for_each_net_shared =
      static_cast<float>((1.0 - rule.alpha) * (1.0 - rule.beta) / shareable);
  rule.power_gain_for_each_net_shared =
      static_cast<float>((1.0 - rule.alpha) * rule.beta / shareable);
  return rule;
}

void init_block_arrays(const Netlist& netlist, ClusterState& state) {
  int num_blocks = netlist.num_blocks();
  state.cluster_of_block.assign(num_blocks, PAD_CLUSTER);
  state.num_ext_inputs.assign(num_blocks, 0);
  state.gain.assign(num_blocks, 0.0f);
  state.sharinggain.assign(num_blocks, NOT_ATTRACTED);
  state.hillgain.assign(num_blocks, NOT_ATTRACTED);
  state.connectiongain.assign(num_blocks, 0);
  state.lengthgain.assign(num_blocks, 0.0f);
  state.powergain.assign(num_blocks, 0.0f);
  state.mark_order.assign(num_blocks, 0);
  for (int b = 0; b < num_blocks; ++b) {
    if (!is_logic_block(netlist.blocks[b].type))
      continue;
    state.cluster_of_block[b] = UNCLUSTERED;
    if (state.first_clusterable_block == OPEN)
      state.first_clusterable_block = b;
  }
}

void check_first_clusterable_block(const Netlist& netlist, const ClusterState& state,
                                   Console& console) {
  int expected = netlist.num_p_inputs + netlist.num_p_outputs;
  if (state.first_clusterable_block == expected)
    return;
  fail(console.out, strprintf("Error in alloc_and_init_clustering.\n"
                              "first_clusterable_block = %d, expected %d.\n",
                              state.first_clusterable_block, expected));
}

void init_net_arrays(const Netlist& netlist, const ArchitectureParams& arch, ClusterState& state) {
  int num_nets = netlist.num_nets();
  state.num_pins_of_net_in_cluster.assign(num_nets, 0);
  state.net_output_in_cluster.assign(num_nets, 0);
  state.net_output_feeds_driving_block_input.assign(num_nets, 0);
  for (int n = 0; n < num_nets; ++n) {
    std::span<const int> pins = netlist.pins(n);
    for (size_t k = 1; k < pins.size(); ++k) {
      if (pins[k] == pins[0]) {
        state.net_output_feeds_driving_block_input[n] = 1;
        break;
      }
    }
  }
  state.marked_nets.clear();
  state.marked_nets.reserve(static_cast<size_t>(arch.cluster_size) * (arch.lut_size + 2));
  state.marked_blocks.clear();
  state.marked_blocks.reserve(netlist.num_blocks());
  state.cluster_clock_nets.clear();
  state.cluster_members.assign(arch.cluster_size, OPEN);
  state.num_cluster_members = 0;
}

// Pin indices of every logic block on its nets, and the unclustered count of every net, over the
// pins that attraction visits: all but the driver of a net that feeds its own driver (the driver
// is met among the sinks then).
void init_attracted_pins(const Netlist& netlist, const ArchitectureParams& arch,
                         ClusterState& state) {
  int pins_per_block = arch.lut_size + 2;
  state.attracted_pin.assign(static_cast<size_t>(netlist.num_blocks()) * pins_per_block, -1);
  state.unclustered_on_net.assign(netlist.num_nets(), 0);
  for (int n = 0; n < netlist.num_nets(); ++n) {
    std::span<const int> pins = netlist.pins(n);
    size_t first = state.net_output_feeds_driving_block_input[n] ? 1 : 0;
    for (size_t k = first; k < pins.size(); ++k) {
      int u = pins[k];
      if (state.cluster_of_block[u] != UNCLUSTERED)
        continue; // pads are never attracted
      ++state.unclustered_on_net[n];
      const Block& block = netlist.blocks[u];
      for (int i = k == 0 ? 0 : 1; i < pins_per_block; ++i) {
        if (block.nets[i] == n) {
          state.attracted_pin[static_cast<size_t>(u) * pins_per_block + i] = int(k);
          break;
        }
      }
    }
  }
}

} // namespace

int num_ext_inputs(const Netlist& netlist, int block, Console& console) {
  const int lut_size = netlist.lut_size;
  int inputs = num_input_pins(netlist, block, console);
  const Block& b = netlist.blocks[block];
  for (int i = 1; i <= lut_size; ++i) {
    if (b.nets[i] == b.nets[0])
      --inputs;
  }
  return inputs;
}

ClusterState init_cluster_state(const Netlist& netlist, const ArchitectureParams& arch,
                                const ClusterParams& params, Console& console) {
  ClusterState state;
  state.lut_size = arch.lut_size;
  float avg_dens = average_density(netlist);
  print(console.out, "Average Density = %f\n", avg_dens);
  state.rule = make_gain_rule(arch, params, avg_dens);
  init_block_arrays(netlist, state);
  check_first_clusterable_block(netlist, state, console);
  init_net_arrays(netlist, arch, state);
  init_attracted_pins(netlist, arch, state);
  // Only now that the logic blocks are known to follow the pads: num_ext_inputs ends the run on
  // anything else.
  for (int b = state.first_clusterable_block; b < netlist.num_blocks(); ++b) {
    state.num_ext_inputs[b] = num_ext_inputs(netlist, b, console);
  }
  return state;
}

void reset_cluster_state(ClusterState& state) {
  for (int b : state.marked_blocks) {
    state.gain[b] = 0.0f;
    state.sharinggain[b] = NOT_ATTRACTED;
    state.hillgain[b] = NOT_ATTRACTED;
    state.connectiongain[b] = 0;
    state.lengthgain[b] = 0.0f;
    state.powergain[b] = 0.0f;
  }
  state.marked_blocks.clear();
  for (int n : state.marked_nets) {
    state.num_pins_of_net_in_cluster[n] = 0;
    state.net_output_in_cluster[n] = 0;
  }
  state.marked_nets.clear();
  state.cluster_clock_nets.clear();
  state.net_entries = 0;
  state.lazy.net = OPEN;
  state.num_lazy_marked = 0;
  // Leftovers stay only while they still hold values no reset has cleared.
  std::erase_if(state.leftover_blocks, [&](int b) {
    return state.is_marked(b) || state.cluster_of_block[b] != UNCLUSTERED ||
           (state.connectiongain[b] == 0 && state.lengthgain[b] == 0.0f);
  });
  std::fill(state.cluster_members.begin(), state.cluster_members.end(), OPEN);
  state.num_cluster_members = 0;
}

} // namespace ploxen

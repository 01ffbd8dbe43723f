// Pin assignment of one cluster: which net sits on each input, output and clock pin.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "netlist/architecture.h"
#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// Totals over all clusters that the output statistics report.
struct PinUseCounts {
  int64_t used_lut_inputs = 0;          // connected LUT inputs
  int64_t locally_generated_inputs = 0; // LUT inputs fed by a BLE of the same cluster
  int64_t outputs_made_local = 0;       // output pins dropped because their net stays inside
};

// Pins of a cluster: 0..I-1 inputs, I..I+N-1 outputs (pin I+k for BLE k), then Q clock pins.
struct ClusterPinLayout {
  int inputs;   // I
  int outputs;  // N
  int clocks;   // Q
  int lut_size; // K

  ClusterPinLayout(const ArchitectureParams& arch, int lut_size)
      : inputs(arch.inputs_per_cluster), outputs(arch.cluster_size),
        clocks(arch.clocks_per_cluster), lut_size(lut_size) {}
  int num_pins() const { return inputs + outputs + clocks; }
  int output_pin(int ble) const { return inputs + ble; }
  int first_clock_pin() const { return inputs + outputs; }
  bool is_output_pin(int pin) const { return pin >= inputs && pin < inputs + outputs; }
};

// The per-net maps live for the whole writer call and are handed back clean after each cluster
// by walking only that cluster's BLEs, so a cluster costs N*K + P work however many nets exist.
struct ClusterPins {
  std::vector<int> net_to_pin;       // input or output pin of each net in this cluster, or -1
  std::vector<int> net_to_clock_pin; // clock pin of each net in this cluster, or -1
  std::vector<int> pins_in_cluster;  // the net's driver output and LUT inputs found here
  std::vector<int> pin_to_net;       // net on each cluster pin, or -1

  ClusterPins(int num_nets, const ClusterPinLayout& layout)
      : net_to_pin(num_nets, -1), net_to_clock_pin(num_nets, -1), pins_in_cluster(num_nets, 0),
        pin_to_net(layout.num_pins(), -1) {}
};

// Assigns the pins of cluster `cluster`, drops outputs whose net stays inside it, and marks every
// net left on a pin in `intercluster`. Ends the run when the cluster cannot be wired.
void assign_cluster_pins(const Netlist& netlist, int cluster, std::span<const int> members,
                         const ClusterPinLayout& layout, ClusterPins& pins, PinUseCounts& counts,
                         InterclusterNets& intercluster, Console& console);

// Restores the maps touched by the cluster's BLEs to their unassigned values.
void reset_cluster_pins(const Netlist& netlist, std::span<const int> members,
                        const ClusterPinLayout& layout, ClusterPins& pins);

} // namespace ploxen

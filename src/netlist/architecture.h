// The target logic block: what the clusterer fills and the ".net" writer describes. Its LUT size
// K is the netlist's (Netlist::lut_size), which the netlist was read for.
#pragma once

namespace ploxen {

struct ArchitectureParams {
  int cluster_size = 1;       // N, BLEs per cluster
  int inputs_per_cluster = 4; // I, distinct input nets per cluster
  int clocks_per_cluster = 1; // Q, distinct clock nets per cluster
  bool global_clocks = true;  // clocks reach the clusters on dedicated wiring
  // A BLE output used only inside its own cluster gets no cluster output pin.
  bool muxes_to_cluster_output_pins = false;
};

} // namespace ploxen

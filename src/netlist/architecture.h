// The target logic block: what the clusterer fills and the ".net" writer describes. Its LUT size
// K is the netlist's (Netlist::lut_size), which the netlist was read for.
#pragma once

namespace ploxen {

struct ArchitectureParams {
  int cluster_size = 1;       // N, BLEs per cluster
  int inputs_per_cluster = 4; // I
  int clocks_per_cluster = 1; // Q
  bool global_clocks = true;  // clocks reach the clusters on dedicated wiring
  bool muxes_to_cluster_output_pins = false;
};

} // namespace ploxen

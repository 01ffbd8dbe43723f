// The target logic block: what the clusterer fills and the ".net" writer describes.
#pragma once

namespace ploxen {

struct ArchitectureParams {
  int cluster_size = 1;       // N, BLEs per cluster
  int inputs_per_cluster = 4; // I
  int clocks_per_cluster = 1; // Q
  int lut_size = 4;           // K
  bool global_clocks = true;  // clocks reach the clusters on dedicated wiring
  bool muxes_to_cluster_output_pins = false;
};

} // namespace ploxen

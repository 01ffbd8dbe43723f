// The settings of the clustering stage.
#pragma once

#include <string>

namespace ploxen {

enum ClusterSeed : int { SEED_POWER = 0, SEED_TIMING = 1, SEED_MAX_INPUTS = 2 };

struct ClusterOptions {
  std::string blif_file; // names the metric files
  int cluster_size = 1;
  int inputs_per_cluster = 4;
  int clocks_per_cluster = 1;
  int lut_size = 4;
  bool global_clocks = true;
  bool muxes_to_cluster_output_pins = false;
  bool hill_climbing = true;
  std::string net_file;
  bool timing_driven = true;
  int cluster_seed = SEED_POWER;
  float alpha = 0.75f;
  float beta = 0.0f;
  int recompute_timing_after = 32000;
  float block_delay = 0.1f;
  float intra_cluster_net_delay = 0.1f;
  float inter_cluster_net_delay = 1.0f;
  bool allow_unrelated_clustering = true;
  bool allow_early_exit = false;
  bool connection_driven = false;
  bool power_driven = true;
  std::string activity_out;
  std::string function_out;
};

} // namespace ploxen

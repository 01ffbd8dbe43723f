// The settings of the clustering itself (the architecture it fills is ArchitectureParams, the
// delays it assumes TimingDelays).
#pragma once

namespace ploxen {

// How each cluster's first block is chosen ("-cluster_seed power|timing|max_inputs").
enum class SeedRule : int {
  highest_density = 0, // the unclustered block of highest density
  most_critical = 1,   // the most timing-critical unclustered block
  most_inputs = 2,     // the unclustered block with the most inputs from outside it
};

struct ClusterParams {
  bool hill_climbing = true;
  bool timing_driven = true;
  SeedRule seed = SeedRule::highest_density;
  float alpha = 0.75f;
  float beta = 0.0f; // from power_driven alone (the option rules); a given -beta is only checked
  int recompute_timing_after = 32000;
  bool allow_unrelated_clustering = true;
  bool allow_early_exit = false;
  bool connection_driven = false;
  bool power_driven = true;
};

} // namespace ploxen

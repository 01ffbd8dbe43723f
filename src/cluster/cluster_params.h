// The settings of the clustering itself (the architecture it fills is ArchitectureParams, the
// delays it assumes TimingDelays).
#pragma once

#include <string>

namespace ploxen {

// How each cluster's first block is chosen ("-cluster_seed power|timing|max_inputs").
enum class SeedRule : int {
  highest_density = 0, // the unclustered block of highest density
  most_critical = 1,   // the most timing-critical unclustered block
  most_inputs = 2,     // the unclustered block with the most inputs from outside it
};

struct ClusterParams {
  bool hill_climbing = true; // a closing cluster may overrun its inputs and bring them back
  bool timing_driven = true; // timing analyses run and criticality attracts blocks
  SeedRule seed = SeedRule::highest_density; // how each cluster's first block is chosen
  float alpha = 0.75f; // weight of timing (or connections) against shared nets
  float beta = 0.0f;   // from power_driven alone (the option rules); a given -beta is only checked
  int recompute_timing_after = 32000;     // blocks clustered between two timing analyses
  bool allow_unrelated_clustering = true; // a block sharing no net may fill a cluster
  bool allow_early_exit = false;          // no more analyses once the critical path is clustered
  bool connection_driven = false;         // attraction counts connections instead of timing
  bool power_driven = true;               // attraction counts the switching activity of shared nets
  // A registered gain mode by name; empty: the built-in mode that the three switches above choose.
  std::string gain_mode;
};

} // namespace ploxen

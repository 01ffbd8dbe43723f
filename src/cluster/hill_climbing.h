// Hill climbing at the close of a cluster: adding blocks past the input limit in the hope that
// later blocks, by absorbing nets, bring the cluster back within it.
#pragma once

#include <cstdint>
#include <vector>

#include "cluster/cluster_run.h"

namespace ploxen {

// What the climber keeps from one call to the next.
struct HillClimbState {
  std::vector<int> inputs_avail; // input balance when the cluster holds p + 1 blocks
  std::vector<int> block_added;  // the block that made the cluster hold p + 1 blocks
  // Scratch for recounting the cluster's inputs; all 0 between uses.
  std::vector<int> pins_in_cluster;
  std::vector<uint8_t> output_in_cluster;
};

// Adds blocks to the cluster (index `cluster_index`, holding `blocks_in_cluster` blocks) and
// returns how many of them it kept. The driver's counters are left alone; the cluster closes
// right afterwards.
int hill_climbing(ClusterRun& run, HillClimbState& hill, int inputs_left, int clocks_left,
                  int blocks_in_cluster, int cluster_index);

} // namespace ploxen

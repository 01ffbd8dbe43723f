// The steps every cluster goes through: it is opened, its members are added one by one, and it is
// closed. The clustering runs them, and so do the tests that drive it by hand.
#pragma once

#include "cluster/cluster_run.h"

namespace ploxen {

// Counters of the cluster under construction, kept by the driver and changed by add_to_cluster
// (hill climbing keeps its own balances instead).
struct ClusterCounters {
  int inputs_used = 0;
  int clocks_used = 0;
  int blocks_in_cluster = 0;
};

// Puts the block into cluster `cluster_index` as its next member, brings the counts of inputs,
// clocks and blocks up to date (by exactly what the fit tests charged for it) and recomputes the
// attraction gains.
void add_to_cluster(ClusterRun& run, int block, int cluster_index, ClusterCounters& counters);

// Clears what the previous cluster left, in the state and the counters.
void open_cluster(ClusterRun& run, ClusterCounters& counters);
// The cluster's members are final.
void close_cluster(ClusterRun& run);

} // namespace ploxen

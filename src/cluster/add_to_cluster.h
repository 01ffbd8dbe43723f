// Adding one block to the cluster under construction.
#pragma once

#include "cluster/cluster_run.h"

namespace ploxen {

// Puts the block into cluster `cluster_index`, brings the counts of inputs, clocks and blocks up
// to date (by exactly what the fit tests charged for it) and recomputes the attraction gains.
void add_to_cluster(ClusterRun& run, int block, int cluster_index, ClusterCounters& counters);

} // namespace ploxen

// The steps every cluster goes through: it is opened, its members are added one by one, and it is
// closed. The clustering runs them, and so do the tests that drive it by hand.
#pragma once

#include "cluster/cluster_run.h"

namespace ploxen {

// Puts the block into cluster `cluster_index`, brings the counts of inputs, clocks and blocks up
// to date (by exactly what the fit tests charged for it) and recomputes the attraction gains.
void add_to_cluster(ClusterRun& run, int block, int cluster_index, ClusterCounters& counters);

// Clears what the previous cluster left, in the state, the search and the counters.
void open_cluster(ClusterRun& run, ClusterCounters& counters);
// Lists the block among the cluster's members, then adds it (add_to_cluster).
void add_member(ClusterRun& run, int block, int cluster_index, ClusterCounters& counters);
// The cluster's members are final.
void close_cluster(ClusterRun& run);

} // namespace ploxen

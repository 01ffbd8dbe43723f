// Attraction gains: how each pin that joins the cluster under construction raises the partial
// attraction values of the unclustered blocks, by shared nets, connections and timing.
#pragma once

#include "cluster/cluster_run.h"

namespace ploxen {

// One pin of `block` (already in the cluster) at position `pin` joins the cluster on `net`.
// Marks the net, updates the partial values of the blocks it attracts (unless `is_global_net`):
// those of a net entering the cluster, then what the gain mode raises at every pin; and counts
// the pin.
void mark_and_update_partial_gain(ClusterRun& run, int net, bool is_global_net, int block, int pin);

// Raises `lengthgain` of the unclustered blocks on the connection(s) of that pin to the
// criticality of the connection, when it is higher.
void update_length_gain_values(ClusterRun& run, int net, int block, int pin);

// Rebuilds `lengthgain` of every marked block from the criticalities of the latest analysis, when
// the run's gain mode raises criticality.
void recompute_length_gain_values(ClusterRun& run);

} // namespace ploxen

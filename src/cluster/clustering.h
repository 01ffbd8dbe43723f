// The clustering stage: greedy clustering with hill climbing, timing-driven on request.
#pragma once

#include <vector>

#include "cluster/candidate_search.h"
#include "cluster/cluster_check.h"
#include "cluster/cluster_params.h"
#include "netlist/architecture.h"
#include "netlist/cluster_map.h"
#include "netlist/netlist.h"
#include "support/console.h"
#include "timing/timing_delays.h"
#include "timing/timing_reports.h"

namespace ploxen {

// What the clustering leaves: each block's cluster (PAD_CLUSTER for pads), the clusters' members,
// and the statistics of the recount that checked them.
struct ClusterResult {
  std::vector<int> cluster_of_block;
  ClusterMap clusters;
  ClusterStatistics statistics;
};

// Checks what the clusterer relies on (clocks, duplicate inputs, blocks after the pads), sets up
// its bookkeeping (printing the average density) and starts `search` on it. The bookkeeping
// writes `clusters_spanned` of the netlist as clusters are built.
ClusterState start_clustering(Netlist& netlist, const ArchitectureParams& arch,
                              const ClusterParams& params, const ClockNets& is_clock,
                              CandidateSearch& search, Console& console);

// Clusters every logic block, then checks the clusters against the limits. A timing-driven run
// writes its analyses into `reports` (which must then be given).
ClusterResult cluster_netlist(const Netlist& netlist, const ArchitectureParams& arch,
                              const ClusterParams& params, const TimingDelays& delays,
                              const ClockNets& is_clock, ClusterState& state,
                              CandidateSearch& search, TimingReports* reports, Console& console);

} // namespace ploxen

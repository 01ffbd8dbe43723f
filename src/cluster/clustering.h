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
#include "timing/timing_analysis.h"
#include "timing/timing_delays.h"
#include "timing/timing_reports.h"

namespace ploxen {

class TimingAnalysis;

// What the clustering leaves: each block's cluster (PAD_CLUSTER for pads), the clusters' members,
// the statistics of the recount that checked them, and per net the clusters it entered (which the
// output statistics read).
struct ClusterResult {
  std::vector<int> cluster_of_block;
  std::vector<int> clusters_spanned;
  ClusterMap clusters;
  ClusterStatistics statistics;
  AnalysisCounts timing_counts; // how the timing analyses ran, for the benchmarks
};

// Checks what the clusterer relies on (clocks, duplicate inputs, blocks after the pads), sets up
// its bookkeeping (printing the average density, choosing the gain mode) and starts `search` on
// it.
ClusterState start_clustering(const Netlist& netlist, const ArchitectureParams& arch,
                              const ClusterParams& params, const ClockNets& is_clock,
                              CandidateSearch& search, Console& console);

// Clusters every logic block, then checks the clusters against the limits. A timing-driven run
// writes its analyses into `reports` (which must then be given).
ClusterResult cluster_netlist(const Netlist& netlist, const ArchitectureParams& arch,
                              const ClusterParams& params, const TimingDelays& delays,
                              const ClockNets& is_clock, ClusterState& state,
                              CandidateSearch& search, TimingReports* reports, Console& console);

// The same with the analysis given (null exactly when the run is not timing-driven), so that a
// caller can watch what the clustering asks of it.
ClusterResult cluster_netlist(const Netlist& netlist, const ArchitectureParams& arch,
                              const ClusterParams& params, const TimingDelays& delays,
                              const ClockNets& is_clock, ClusterState& state,
                              CandidateSearch& search, TimingAnalysis* timing,
                              TimingReports* reports, Console& console);

} // namespace ploxen

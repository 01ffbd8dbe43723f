// Everything one clustering run works on, passed together to the steps of the clustering.
#pragma once

#include <vector>

#include "cluster/candidate_search.h"
#include "cluster/cluster_params.h"
#include "cluster/cluster_state.h"
#include "netlist/architecture.h"
#include "netlist/netlist.h"
#include "support/console.h"
#include "timing/timing_analysis.h"

namespace ploxen {

struct ClusterRun {
  const Netlist& netlist; // the state writes its `clusters_spanned`
  const ArchitectureParams& arch;
  const ClusterParams& params;
  const ClockNets& is_clock;
  Console& console;
  ClusterState& state;
  CandidateSearch& search;
  TimingAnalysis* timing; // null unless the run is timing-driven
};

} // namespace ploxen

// Everything one clustering run works on, passed together to the steps of the clustering. The
// search is only named here: the steps that ask it include its header, so that this one stays
// low among the clustering's includes.
#pragma once

#include <vector>

#include "cluster/cluster_params.h"
#include "cluster/cluster_state.h"
#include "netlist/architecture.h"
#include "netlist/netlist.h"
#include "support/console.h"
#include "timing/timing_analysis.h"

namespace ploxen {

class CandidateSearch;

struct ClusterRun {
  const Netlist& netlist;
  const ArchitectureParams& arch;
  const ClusterParams& params;
  const ClockNets& is_clock;
  Console& console;
  ClusterState& state;
  CandidateSearch& search;
  TimingAnalysis* timing; // null unless the run is timing-driven
};

} // namespace ploxen

// The clustering stage with its candidate search supplied by the caller, so that the literal
// form of the searches can be run against the indexed one.
#pragma once

#include <vector>

#include "cluster/candidate_search.h"
#include "cluster/clustering.h"
#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// do_clustering with `search` (constructed on the same netlist and `is_clock`); returns the final
// `cluster_of_block`.
std::vector<int> run_clustering(Netlist& netlist, const ClusterOptions& options,
                                const std::vector<int>& is_clock, Console& console,
                                CandidateSearch& search);

} // namespace ploxen

// The stages of a run, from the BLIF file to the last output file, in the order they happen.
#pragma once

#include <string>
#include <vector>

#include "cluster/candidate_search.h"
#include "cluster/clustering.h"
#include "driver/options.h"
#include "driver/run_report.h"
#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// Every stage of the run on the settings parse_command_line returned.
void run_pipeline(const Options& options, Console& console);

// The first two stages: the BLIF file, then the activity file (when its name is not empty) while
// the netlist's names are at hand. Every failure prints its message and throws RunError.
Netlist read_blif_and_activity(const std::string& blif_file, const std::string& activity_file,
                               int lut_size, Console& console);

// The stages after the clock nets are marked, on a clustered run: clustering with `search`
// (built on `netlist` and `is_clock`; the tests run the literal search through the same
// sequence), then the metric, timing and output files. Returns what the clustering found (each
// block's cluster, the clusters, each net's clusters spanned); the figures of the run report go
// to `record` when it is given.
ClusterResult cluster_and_write(const Netlist& netlist, const Options& options,
                                const ClockNets& is_clock, CandidateSearch& search,
                                Console& console, RunRecord* record = nullptr);

} // namespace ploxen

// Runs the netlist writer in a scratch directory and collects what it produced.
#pragma once

#include <string>
#include <vector>

#include "netlist/netlist.h"
#include "output/netlist_writer.h"

namespace ploxen::test {

struct WriterRun {
  int status = 0;                // 0, or the status the run ended with
  std::string file;              // the ".net" file as left on disk
  std::string out;               // standard output
  std::string err;               // standard error
  InterclusterNets intercluster; // as the writer returned them (empty when it failed)
};

// A cluster map from rows of block indices (each row already in increasing order).
ClusterMap make_cluster_map(const std::vector<std::vector<int>>& rows, int cluster_size);

// `clusters_spanned` per net, as a clustering would have counted it; empty: 0 for every net.
WriterRun run_writer(Netlist& netlist, const ClusterMap* clusters, const ArchitectureParams& arch,
                     const ClockNets& is_clock, const std::string& file_name = "circuit.net",
                     std::vector<int> clusters_spanned = {});

} // namespace ploxen::test

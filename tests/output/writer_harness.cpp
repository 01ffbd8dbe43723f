#include "writer_harness.h"

#include <sstream>

#include "support/console.h"
#include "support/test_support.h"

namespace ploxen::test {

ClusterMap make_cluster_map(const std::vector<std::vector<int>>& rows, int cluster_size) {
  ClusterMap map;
  map.num_clusters = static_cast<int>(rows.size());
  map.cluster_size = cluster_size;
  // Slots beyond a row stay -1: rows {0, 1} and {2} with size 4 give 0 1 -1 -1 2 -1 -1 -1. A row
  // must not exceed cluster_size.
  map.contents.assign(rows.size() * cluster_size, -1);
  for (size_t c = 0; c < rows.size(); ++c) {
    for (size_t k = 0; k < rows[c].size(); ++k)
      map.contents[c * cluster_size + k] = rows[c][k];
    map.occupancy.push_back(static_cast<int>(rows[c].size()));
  }
  return map;
}

WriterRun run_writer(Netlist& netlist, const ClusterMap* clusters, const ArchitectureParams& arch,
                     const ClockNets& is_clock, const std::string& file_name,
                     std::vector<int> clusters_spanned) {
  if (clusters_spanned.empty())
    clusters_spanned.assign(netlist.nets.size(), 0);
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  WriterRun run;
  try {
    run.intercluster =
        output_clustering(netlist, clusters, clusters_spanned, arch, is_clock, file_name, console)
            .intercluster;
  } catch (const RunError& e) {
    run.status = e.status();
  }
  if (!file_name.empty())
    run.file = read_file(file_name);
  run.out = out.str();
  run.err = err.str();
  return run;
}

} // namespace ploxen::test

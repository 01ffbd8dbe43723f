// The clustered netlist in the ".net" format, and the statistics printed after it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "netlist/architecture.h"
#include "netlist/cluster_map.h"
#include "netlist/netlist.h"
#include "output/output_figures.h"
#include "support/console.h"

namespace ploxen {

// With `clusters` null every logic block is written as a cluster of its own and nothing else
// happens; otherwise the clusters are written with their pins assigned and the output statistics
// are printed on standard output, from `clusters_spanned` (per net, the clusters the clustering
// counted it entering; read only with `clusters`).
struct NetlistWriteResult {
  InterclusterNets intercluster;              // nets the file leads between clusters (none without)
  std::optional<OutputStatistics> statistics; // the printed statistics, of a clustered run only
};
NetlistWriteResult output_clustering(const Netlist& netlist, const ClusterMap* clusters,
                                     std::span<const int> clusters_spanned,
                                     const ArchitectureParams& arch, const ClockNets& is_clock,
                                     const std::string& net_file, Console& console);

} // namespace ploxen

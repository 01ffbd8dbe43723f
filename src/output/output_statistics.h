// Cluster pin use and net activity of the written clustering, printed on standard output.
#pragma once

#include <span>

#include "netlist/netlist.h"
#include "output/cluster_pins.h"
#include "output/output_figures.h"
#include "support/console.h"

namespace ploxen {

// `intercluster` as the writer marked it, `clusters_spanned` (per net) as the clustering counted
// it. Empty denominators print as IEEE division gives.
OutputStatistics print_output_statistics(const Netlist& netlist,
                                         std::span<const int> clusters_spanned,
                                         const PinUseCounts& counts,
                                         const InterclusterNets& intercluster, int num_clusters,
                                         Console& console);

} // namespace ploxen

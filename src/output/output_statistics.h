// Cluster pin use and net activity of the written clustering, printed on standard output.
#pragma once

#include "netlist/netlist.h"
#include "output/cluster_pins.h"
#include "support/console.h"

namespace ploxen {

// Needs `is_intercluster` as the writer left it. Empty denominators print as IEEE division gives.
void print_output_statistics(const Netlist& netlist, const PinUseCounts& counts, int num_clusters,
                             Console& console);

} // namespace ploxen

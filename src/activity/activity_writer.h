// The activity file of the packed (and possibly clustered) netlist.
#pragma once

#include <string>
#include <vector>

#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// Does nothing when the file name is empty. `intercluster` names the nets that the clustered
// netlist leads between clusters, as its writer decided.
void output_activities(const Netlist& netlist, bool global_clocks, const ClockNets& is_clock,
                       const InterclusterNets& intercluster, const std::string& activity_file,
                       Console& console);

} // namespace ploxen

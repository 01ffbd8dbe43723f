// Statistics of the run without clustering: every logic block is a cluster of its own.
#pragma once

#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

void unclustered_stats(const Netlist& netlist, Console& console);

} // namespace ploxen

// LUT+FF packing, netlist compression and clock-net marking.
#pragma once

#include <vector>

#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

void pack_luts_and_ffs(Netlist& netlist);
void compress_netlist(Netlist& netlist);
// The nets on the clock pin of some flip-flop.
ClockNets mark_clock_nets(const Netlist& netlist, bool global_clocks, Console& console);

} // namespace ploxen

// Properties of the netlist that the clusterer relies on, checked before anything is allocated.
#pragma once

#include <vector>

#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// Ends the run if a clock net also feeds a LUT input.
void check_clocks(const Netlist& netlist, const ClockNets& is_clock, Console& console);

// Ends the run if a logic block connects two of its inputs to the same net.
void check_for_duplicate_inputs(const Netlist& netlist, Console& console);

} // namespace ploxen

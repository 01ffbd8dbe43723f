// The checks of a freshly loaded netlist: every finding is reported before the run may end.
#pragma once

#include "netlist/blif_parser.h"
#include "support/console.h"

namespace ploxen {

// Prints a warning for each problem, in a fixed order (directive counts, nets, blocks), removes
// input pads that drive nothing, and ends the run if any problem was fatal.
void check_loaded_netlist(BlifContents& contents, int lut_size, Console& console);

} // namespace ploxen

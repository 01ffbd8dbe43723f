// The function file: each LUT's truth table, one line a LUT.
#pragma once

#include <string>

#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// Does nothing when the file name is empty.
void output_functions(const Netlist& netlist, const std::string& function_file, Console& console);

} // namespace ploxen

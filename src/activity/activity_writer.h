// The activity and function files of the packed (and possibly clustered) netlist.
#pragma once

#include <string>
#include <vector>

#include "netlist/console.h"
#include "netlist/netlist.h"

namespace ploxen {

// Both do nothing when the file name is empty.
void output_activities(const Netlist& netlist, int lut_size, bool global_clocks,
                       const std::vector<int>& is_clock, const std::string& activity_file,
                       Console& console);
void output_functions(const Netlist& netlist, int lut_size, const std::string& function_file,
                      Console& console);

} // namespace ploxen

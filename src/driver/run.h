// The whole run, from the command line to the last file.
#pragma once

#include <string>
#include <vector>

#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// args[0] is the program name. Returns the exit status; never exits the process.
int run_ploxen(const std::vector<std::string>& args, Console& console);

// The first stage: reads the BLIF file, then the activity file (when its name is not empty) while
// the netlist's names are at hand. Every failure prints its message and throws RunError.
Netlist read_blif_and_activity(const std::string& blif_file, const std::string& activity_file,
                               int lut_size, Console& console);

} // namespace ploxen

// Reading a flat, technology-mapped BLIF netlist (and, on request, its activity file).
#pragma once

#include <string>
#include <string_view>

#include "netlist/console.h"
#include "netlist/netlist.h"

namespace ploxen {

// Reads the BLIF file into a netlist, checks it, and reads the activity file when its name is not
// empty. Every failure prints its message and throws RunError.
Netlist read_blif_and_activity(const std::string& blif_file, const std::string& activity_file,
                               int lut_size, Console& console);

// The same, on a netlist already in memory (the file's bytes).
Netlist read_blif_text(std::string_view text, const std::string& activity_file, int lut_size,
                       Console& console);

} // namespace ploxen

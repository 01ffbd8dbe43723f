// Reading transition densities of the input netlist's nets.
#pragma once

#include <string>
#include <string_view>

#include "netlist/name_table.h"
#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// Fills probability and density of every net from the file; ends the run (status 255 for its own
// errors) when a name is unknown or a net is missing.
void read_activity(Netlist& netlist, const NameTable& names, const std::string& activity_file,
                   Console& console);

// The same on the file's bytes.
void load_activity_text(Netlist& netlist, const NameTable& names, std::string_view text,
                        Console& console);

} // namespace ploxen

// The echo of the netlist as read: counts on standard output, every record to a file.
#pragma once

#include <string>

#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

void echo_input(const Netlist& netlist, const std::string& blif_file, const std::string& echo_file,
                Console& console);

} // namespace ploxen

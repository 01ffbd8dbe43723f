// Reading a flat, technology-mapped BLIF netlist.
#pragma once

#include <string>
#include <string_view>

#include "netlist/name_table.h"
#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// The checked netlist and the table of its net names. The names are needed only by readers of
// files that name nets (the activity file); the caller drops them once those are read.
struct BlifNetlist {
  Netlist netlist;
  NameTable net_names;
};

// Reads the BLIF file into a netlist and checks it. Every failure prints its message and throws
// RunError.
BlifNetlist read_blif(const std::string& blif_file, int lut_size, Console& console);

// The same, on a netlist already in memory (the file's bytes).
BlifNetlist read_blif_text(std::string_view text, int lut_size, Console& console);

} // namespace ploxen

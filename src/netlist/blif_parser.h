// Reading a BLIF netlist into blocks, nets and pin lists, in one pass over its records.
#pragma once

#include <string_view>
#include <vector>

#include "netlist/name_table.h"
#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// How often each once-only directive occurred.
struct DirectiveCounts {
  int inputs = 0;
  int outputs = 0;
  int model = 0;
  int end = 0;
};

// What the reading leaves for the checks and the activity reader.
struct BlifContents {
  Netlist netlist;
  NameTable names;
  std::vector<int> num_driver; // per net, driving pins met while loading
  DirectiveCounts counts;
};

// Reads the text: the pads of the first .inputs and .outputs lines come first, wherever they
// stand, then the LUTs and latches in file order; nets are numbered by first appearance in that
// order. Errors end the run at once, in the order a reading that counted every record before
// loading any would meet them: a line that does not fit or a .names or .latch line of the wrong
// length before a misplaced row or a net without a driver.
BlifContents parse_blif(std::string_view text, int lut_size, Console& console);

} // namespace ploxen

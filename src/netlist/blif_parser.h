// The two passes over a BLIF netlist: counting names and blocks, then loading the records.
#pragma once

#include <string_view>
#include <vector>

#include "netlist/name_table.h"
#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// How often each once-only directive occurred (loading pass).
struct DirectiveCounts {
  int inputs = 0;
  int outputs = 0;
  int model = 0;
  int end = 0;
};

// What the passes leave for the checks and the activity reader.
struct BlifContents {
  Netlist netlist;
  NameTable names;
  std::vector<int> num_driver; // per net, driving pins met while loading
  DirectiveCounts counts;
};

// Runs the counting and the loading pass, each as three sub-passes over the whole text (pads
// first, so that they get the lowest block numbers wherever they stand). Errors met while reading
// end the run at once.
BlifContents parse_blif(std::string_view text, int lut_size, Console& console);

} // namespace ploxen

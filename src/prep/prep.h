// ploxen-prep: BLIF as ABC, yosys and other writers produce it in, a flat netlist that ploxen
// reads (and clusters) out, with a summary of what changed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "prep/design.h"
#include "prep/prep_params.h"
#include "support/console.h"

namespace ploxen::prep {

struct PrepResult {
  std::string blif;                                         // the output netlist
  std::vector<std::pair<std::string, std::string>> renamed; // (new, old) names
};

// Everything after reading: flattening, folding, collapsing, dead logic, latches, checks and
// names; the design's text must stay alive while the result is built.
PrepResult prepare_design(Design& d, const PrepParams& params, Console& console, PrepStats& stats);

// Reads params.input_file, writes params.output_file (and the name map), prints the summary.
void run_prep(const PrepParams& params, Console& console);

// The ploxen-prep program: the command line, the run, the exit status (0, 1 error, 2 usage).
// args[0] is the program name; never exits the process.
int run_ploxen_prep(const std::vector<std::string>& args, Console& console);

} // namespace ploxen::prep

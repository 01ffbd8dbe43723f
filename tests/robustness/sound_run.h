// Runs the program twice on one netlist and checks what every run must give: success, the same
// bytes both times, and a clustered netlist connected exactly like the packed netlist.
#pragma once

#include <string>

#include "random_options.h"

namespace ploxen::test {

struct NetlistCase {
  std::string blif;
  std::string activity; // used when the run asks for an activity file
};

// Reports failures through GoogleTest; `label` says how to reproduce the case. Returns the
// standard output of the first run.
std::string expect_sound_run(const NetlistCase& netlist, const RandomRun& run,
                             const std::string& label);

} // namespace ploxen::test

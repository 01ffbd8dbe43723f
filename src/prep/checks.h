// What ploxen would reject, found before anything is written: nets read but never driven, LUTs
// wider than -lut_size, and clock nets that also feed a LUT or a latch's data input (the
// clustering pre-check). Combinational loops, which ploxen accepts, get a warning.
#pragma once

#include <string>
#include <vector>

#include "prep/design.h"
#include "prep/prep_params.h"
#include "support/console.h"

namespace ploxen::prep {

// Ends the run with every finding listed when there is one.
void check_netlist(const BlifModel& n, const std::vector<uint8_t>& read, int lut_size,
                   const std::string& file, Console& console);

// Warns about each combinational loop, naming one net of it; returns how many.
size_t warn_about_loops(const BlifModel& n, Console& console);

} // namespace ploxen::prep

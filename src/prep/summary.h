// The lines that tell the user what ploxen-prep changed: one per kind of change, with counts.
#pragma once

#include "netlist/console.h"
#include "prep/prep_params.h"

namespace ploxen::prep {

void print_summary(Console& console, const PrepParams& params, const PrepStats& stats);

} // namespace ploxen::prep

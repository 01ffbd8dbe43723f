// The lines that tell the user what ploxen-prep changed: one per kind of change, with counts.
#pragma once

#include "prep/prep_params.h"
#include "support/console.h"

namespace ploxen::prep {

void print_summary(Console& console, const PrepParams& params, const PrepStats& stats);

} // namespace ploxen::prep

// The lines that tell the user what ploxen-prep changed: one per kind of change, with counts.
#pragma once

#include "prep/prep_params.h"
#include "support/console.h"

namespace ploxen::prep {

void print_summary(Console& console, const prep_params& params, const prep_stats& stats);

} // namespace ploxen::prep

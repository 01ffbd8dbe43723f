// The netlist as ploxen reads it: one .model, .inputs, .outputs and .end line each, every line
// within 298 characters (continued with a backslash), LUTs as ON-set covers (a constant 0 with
// inputs as the one row "-...- 0"), latches as
// `.latch input output re clock init`, cells in the order read.
#pragma once

#include <string>
#include <string_view>

#include "prep/design.h"
#include "prep/prep_params.h"

namespace ploxen::prep {

constexpr size_t MAX_LINE_LENGTH = 298;

std::string blif_text(const BlifModel& n, std::string_view model_name, PrepStats& stats);

} // namespace ploxen::prep

// Latch normalisation: every latch ploxen gets is `.latch input output re clock init`. A latch
// written without a control (or with NIL) gets the -clock net, which becomes a primary input when
// the design has none of that name. Other edge or level types, and latches clocked through an
// inverter (falling-edge flip-flops as yosys's dfflegalize writes them), are errors, or with
// -any_latch_type are written as re of the clock named, with a warning (an inverter nothing else
// reads is removed). Initial values stay as written.
#pragma once

#include <string>
#include <vector>

#include "prep/design.h"
#include "prep/prep_params.h"
#include "support/console.h"

namespace ploxen::prep {

void normalise_latches(BlifModel& n, std::vector<uint8_t>& read, const PrepParams& params,
                       const std::string& file, Console& console, PrepStats& stats);

} // namespace ploxen::prep

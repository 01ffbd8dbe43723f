// The LUTs made for flip-flop cells' enables and synchronous resets take in the logic that
// drives them where that logic has no other reader and the result still fits K inputs, so that
// a flip-flop with an enable costs no more LUTs than one without.
#pragma once

#include "prep/design.h"
#include "prep/prep_params.h"

namespace ploxen::prep {

// Returns whether any LUT was folded (the result may be a buffer, to be collapsed).
bool fold_into_next_state_luts(BlifModel& n, int lut_size, PrepStats& stats);

} // namespace ploxen::prep

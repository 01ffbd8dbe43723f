// LUTs and latches that reach no primary output are removed (a latch only through its output).
// Unused primary inputs stay: ploxen warns about them and goes on.
#pragma once

#include <vector>

#include "prep/design.h"
#include "prep/prep_params.h"

namespace ploxen::prep {

// Removes the dead cells; returns, per net, whether live logic or an output reads it.
std::vector<uint8_t> remove_dead_logic(BlifModel& n, PrepStats& stats);

} // namespace ploxen::prep

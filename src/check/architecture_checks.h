// Architecture: every cluster record within N blocks, I input and Q clock pins, its pin list of
// I + N + Q entries, every subblock field a legal reference (a cluster input pin, ble_<n> of the
// same cluster, its own output pin, a clock pin), no pin carrying a net that nothing uses.
#pragma once

#include <string_view>

#include "check/check_context.h"

namespace ploxen::check {

// A pin number as the writer prints it: decimal digits only. -1 for anything else.
int pin_number(std::string_view field);

// Also marks in `binding.exported` each net that a cluster puts on its driver's output pin, and
// counts the inputs and clocks of every cluster into `stats`.
Connections check_clusters(const CheckContext& context, FileBinding& binding, CheckStats& stats);

} // namespace ploxen::check

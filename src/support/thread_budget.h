// How many threads a run may use at once, its own included: the processors in the CPU affinity
// mask, or PLOXEN_THREADS when it is set. A workflow that runs several programs side by side sets
// it to each one's share of the machine, so that together they do not oversubscribe it; an
// environment variable rather than an option, so that the option echo and standard output are
// the same whatever the share.
#pragma once

#include <optional>
#include <string_view>

#include "support/console.h"

namespace ploxen {

// The value of PLOXEN_THREADS when it is a positive whole number (decimal digits only) that fits
// an int; nothing otherwise.
std::optional<int> parse_thread_budget(std::string_view text);

// The run's thread budget. A PLOXEN_THREADS that is set but no positive whole number prints
// "Error:  PLOXEN_THREADS must be a positive whole number of threads, not \"%s\".\n" on standard
// output and ends the run with status 1.
int thread_budget(Console& console);

} // namespace ploxen

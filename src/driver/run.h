// The whole run, from the command line to the last file.
#pragma once

#include <string>
#include <vector>

#include "support/console.h"

namespace ploxen {

// The ploxen program. args[0] is the program name. Returns the exit status; never exits the
// process. Its companions are prep::run_ploxen_prep and check::run_ploxen_check.
int run_ploxen(const std::vector<std::string>& args, Console& console);

} // namespace ploxen

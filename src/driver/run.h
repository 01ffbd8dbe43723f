// The whole run, from the command line to the last file.
#pragma once

#include <string>
#include <vector>

#include "support/console.h"

namespace ploxen {

// args[0] is the program name. Returns the exit status; never exits the process.
int run_ploxen(const std::vector<std::string>& args, Console& console);

} // namespace ploxen

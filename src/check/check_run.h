// One whole check: read the design and the ".net" file, run every check, print the violations
// and the summary, and write -blif_out when the file passes.
#pragma once

#include <string>
#include <vector>

#include "check/check_params.h"
#include "support/console.h"

namespace ploxen::check {

struct CheckOutcome {
  int status = 0; // 0 passed, 1 violations or unreadable input
  int violations = 0;
  CheckStats stats;
};

CheckOutcome run_check(const CheckParams& params, Console& console);

// The program: the command line (status 2 for a usage error), then run_check.
int run_check_program(const std::vector<std::string>& args, Console& console);

} // namespace ploxen::check

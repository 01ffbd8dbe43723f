// One whole check: read the design and the ".net" file, run every check, print the violations
// and the summary, and write -blif_out when the file passes.
#pragma once

#include <string>
#include <vector>

#include "check/check_params.h"
#include "check/function_file.h"
#include "check/net_file.h"
#include "check/packed_design.h"
#include "support/console.h"

namespace ploxen::check {

struct CheckOutcome {
  int status = 0; // 0 passed, 1 violations or unreadable input
  int violations = 0;
  bool judged = false; // the checks ran to their verdict (whether or not it passed)
  std::string error;   // without a verdict: the message that ended the check
  CheckStats stats;
};

// Reads the files the parameters name, then check_design.
CheckOutcome run_check(const CheckParams& params, Console& console);

// The checks on what has been read; `functions` is null without -function_in. Writes
// -blif_out when the file passes.
CheckOutcome check_design(const CheckParams& params, const PackedDesign& design,
                          const NetFile& file, const FunctionFile* functions, Console& console);

// The ploxen-check program: the command line (status 2 for a usage error), then run_check; a
// check that ends without a verdict, or whose standard output fails, replaces its report with the
// report of the failure.
// args[0] is the program name. Returns the exit status; never exits the process.
int run_ploxen_check(const std::vector<std::string>& args, Console& console);

} // namespace ploxen::check

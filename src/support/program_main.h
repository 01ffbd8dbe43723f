// How each of the three programs meets its process, the same for all of them.
//
// SIGPIPE is ignored, so a reader of standard output that has gone (`prog ... | head -1`) is a
// write failure like any other; so is a write past a file-size limit (SIGXFSZ is ignored too, and
// the write fails with EFBIG). When standard output cannot be written, "Error:  could not write
// standard output.\n" goes to standard error and the status is 1. Running out of memory flushes
// standard output, prints "Error:  Unable to malloc memory.  Aborting.\n" on standard error and
// aborts the process (an abnormal end, not an exit status).
#pragma once

#include <string>
#include <vector>

#include "support/console.h"

namespace ploxen {

// The program itself: its arguments (the program name first) in, its exit status out.
using ProgramBody = int (*)(const std::vector<std::string>& args, Console& console);

int run_main(int argc, char** argv, ProgramBody body);

} // namespace ploxen

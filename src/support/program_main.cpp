#include "support/program_main.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <unistd.h>

namespace ploxen {

int run_main(int argc, char** argv, ProgramBody body) {
  std::signal(SIGPIPE, SIG_IGN);
  // A file-size limit (ulimit -f) makes the write that passes it fail (EFBIG) rather than end
  // the process, so it is reported like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv, argv + argc);
  Console console{std::cout, std::cerr};
  console.show_progress = ::isatty(STDERR_FILENO) == 1;
  int status;
  try {
    status = body(args, console);
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::fputs("Error:  Unable to malloc memory.  Aborting.\n", stderr);
    std::abort();
  }
  std::cout.flush();
  if (!std::cout) {
    std::fputs(kStandardOutputFailure, stderr);
    return EXIT_ERROR;
  }
  return status;
}

} // namespace ploxen

// The ploxen program: everything happens in the library; this only connects it to the process.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/run.h"

int main(int argc, char** argv) {
  // A reader that has gone away (`ploxen ... | head`) is a write failure like any other, reported
  // with status 1, not a signal that ends the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv, argv + argc);
  ploxen::Console console{std::cout, std::cerr};
  console.show_progress = ::isatty(STDERR_FILENO) == 1;
  int status;
  try {
    status = ploxen::run_ploxen(args, console);
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::fputs("Error:  Unable to malloc memory.  Aborting.\n", stderr);
    std::abort();
  }
  std::cout.flush();
  if (!std::cout)
    return 1; // standard output could not be written
  return status;
}

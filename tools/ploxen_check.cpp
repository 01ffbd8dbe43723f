// ploxen-check: proves that a ".net" file implements its BLIF netlist within its architecture.
// Everything happens in the library; this only connects it to the process.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "check/check_run.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv, argv + argc);
  ploxen::Console console{std::cout, std::cerr};
  int status;
  try {
    status = ploxen::check::run_ploxen_check(args, console);
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "Error:  out of memory.\n";
    return 1;
  }
  std::cout.flush();
  if (!std::cout)
    return 1; // standard output could not be written
  return status;
}

// ploxen-check: proves that a ".net" file implements its BLIF netlist within its architecture.
// Everything happens in the library; this only connects it to the process.
#include "check/check_run.h"
#include "support/program_main.h"

int main(int argc, char** argv) {
  return ploxen::run_main(argc, argv, ploxen::check::run_ploxen_check);
}

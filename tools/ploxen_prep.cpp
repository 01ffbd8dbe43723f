// ploxen-prep: makes BLIF written by ABC, yosys and others into a flat netlist for ploxen.
// Everything happens in the library; this only connects it to the process.
#include "prep/prep.h"
#include "support/program_main.h"

int main(int argc, char** argv) {
  return ploxen::run_main(argc, argv, ploxen::prep::run_ploxen_prep);
}

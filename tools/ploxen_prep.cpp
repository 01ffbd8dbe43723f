// ploxen-prep: makes BLIF written by ABC, yosys and others into a flat netlist for ploxen.
#include <iostream>
#include <string>
#include <vector>

#include "prep/prep.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  ploxen::Console console{std::cout, std::cerr};
  return ploxen::prep::run_ploxen_prep(std::vector<std::string>(argv, argv + argc), console);
}

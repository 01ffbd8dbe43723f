// Random command lines that the option rules accept.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "net_file_check.h"

namespace ploxen::test {

struct RandomRun {
  NetFileArchitecture arch;
  bool with_activity = false;
  std::vector<std::string> args; // the options only, after the two file names
};

// Clustering runs use every option; runs without clustering keep the one-block architecture.
RandomRun random_run(int lut_size, bool clustered, std::mt19937& rng);

} // namespace ploxen::test

// Random option sets for the clustering equivalence tests, as the command line leaves them.
#pragma once

#include <random>

#include "driver/options.h"

namespace ploxen::test {

// Options as the run driver leaves them (its option rules applied), with the given LUT size.
Options random_options(int lut_size, std::mt19937& rng);

} // namespace ploxen::test

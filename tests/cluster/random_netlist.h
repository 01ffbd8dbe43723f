// Random packed netlists and option sets for the equivalence tests.
#pragma once

#include <random>

#include "driver/options.h"
#include "netlist/netlist.h"

namespace ploxen::test {

struct RandomNetlistShape {
  int lut_size = 4;
  int num_inputs = 6;
  int num_outputs = 4;
  int num_logic = 40;
  int num_clocks = 1;
  int num_logic_clocks = 0;      // clocks driven by a LUT rather than by an input pad
  double flip_flop_share = 0.3;  // of the logic blocks
  double packed_share = 0.7;     // of the flip-flops, packed with a LUT
  double wide_net_share = 0.05;  // chance that an input picks one of a few high-fanout nets
  double self_feed_share = 0.03; // chance that a LUT feeds one of its inputs from its output
  bool with_densities = true;
};

RandomNetlistShape random_shape(std::mt19937& rng);
Netlist random_netlist(const RandomNetlistShape& shape, std::mt19937& rng);

// Options as the run driver leaves them (its option rules applied), with the given LUT size.
Options random_options(int lut_size, std::mt19937& rng);

} // namespace ploxen::test

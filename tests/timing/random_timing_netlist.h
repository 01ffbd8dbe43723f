// Random netlists for the timing tests: loops, self-loops, repeated inputs, flip-flops and clocks
// on odd pins, and optionally pin lists that disagree with the blocks.
#pragma once

#include <random>

#include "netlist/netlist.h"
#include "support/netlist_builder.h"

namespace ploxen::test {

struct RandomNetlistShape {
  int lut_size = 4;
  int max_luts = 25;
};

NetlistBuilder random_netlist(std::mt19937& rng, const RandomNetlistShape& shape = {});

// Makes a few pin lists disagree with the blocks, the way a faulty netlist could: a block's pin
// count off by one, a sink pin missing from a net, a net naming the wrong driver.
void damage_pin_lists(Netlist& netlist, std::mt19937& rng);

} // namespace ploxen::test

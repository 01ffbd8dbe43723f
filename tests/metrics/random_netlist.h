// Random packed netlists for comparing the detour search with its literal form.
#pragma once

#include <random>

#include "netlist/netlist.h"

namespace ploxen::test {

struct RandomNetlist {
  Netlist netlist;
  int lut_size;
};

// Small netlists with high-fanout nets, nets met twice by one block, pads, clock nets (some
// named clk or pclk), packed flip-flops lying on more nets than a block links through, long
// chains, cycles, and net numbers that do not follow block numbers.
RandomNetlist random_netlist(std::mt19937& rng);

} // namespace ploxen::test

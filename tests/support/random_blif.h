// Random valid flat BLIF netlists, written as text, for reading, packing and running the whole
// program on them.
//
// By default every netlist is one the clusterer must accept: each net has one driver and at least
// one sink, no LUT lists a net twice, clock nets reach only flip-flop clock pins, no net is called
// "open", and LUTs are acyclic (feedback goes through flip-flops only). Two settings drop the
// rules that only the clusterer needs, for the reader and the packer.
#pragma once

#include <random>
#include <string>

namespace ploxen::test {

struct RandomBlifShape {
  int lut_size = 4;
  int num_inputs = 6; // input pads, clock inputs not counted
  int num_clock_inputs = 1;
  int num_luts = 30;         // LUTs with a public output, constant generators among them
  int num_paired_luts = 10;  // each feeds one flip-flop and nothing else, so the two merge
  int num_lone_latches = 5;  // flip-flops whose data come from anywhere
  bool gated_clock = false;  // a LUT that generates a clock
  bool ripple_clock = false; // a flip-flop whose output clocks other flip-flops
  double constant_share = 0.05;
  double hub_share = 0.1; // chance that an input picks one of a few high-fanout nets
  int num_resets = 0;     // nets that reach most LUTs, as a reset or an enable does
  double reset_share = 0.8;
  double extra_output_share = 0.05;
  bool unused_input = false;    // an input pad with no sink, which the reader removes
  bool decorate = true;         // comments, blank lines, tabs and continued lines
  bool clocks_as_data = false;  // clocks may feed LUTs and flip-flop data; any net may clock
  bool repeated_inputs = false; // a LUT may list one net twice
};

struct RandomBlif {
  std::string blif;
  std::string activity; // a density for every net of the file
};

RandomBlifShape random_blif_shape(int lut_size, std::mt19937& rng);
RandomBlif random_blif(const RandomBlifShape& shape, std::mt19937& rng);

} // namespace ploxen::test

/*
 * Gathers the input and clock figures of a netlist in one pass over its logic blocks, prints them
 * as a table and returns them for the run report. Minima, maxima, sums and histograms grow
 * together in the loop, and the averages follow from the sums afterwards. The netlist must already
 * be packed, since each logic block counts as one cluster.
 */
#include "driver/unclustered_stats.h"

#include <algorithm>

namespace ploxen {

UnclusteredStatistics unclustered_stats(const Netlist& netlist, Console& console) {
  const int lut_size = netlist.lut_size;
  UnclusteredStatistics s;
  // The averages divide by this count, so it has to agree with the blocks that pass is_logic_block
  // in the loop.
  s.logic_blocks = netlist.num_logic_blocks();
  s.inputs_histogram.assign(lut_size + 1, 0);
  s.clocks_histogram.assign(2, 0);
  // Starting values lie just outside the valid range, so the first block replaces them. Without
  // logic blocks they remain and are printed: for a LUT size of 4, minimum 5 and maximum -1.
  s.min_inputs = lut_size + 1;
  s.max_inputs = -1;
  s.min_clocks = 2;
  s.max_clocks = -1;
  int sum_inputs = 0, sum_clocks = 0;
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    const Block& block = netlist.blocks[b];
    if (!is_logic_block(block.type))
      continue;
    int inputs = num_input_pins(netlist, b, console);
    int clocks = netlist.clock_net(block) != OPEN ? 1 : 0;
    s.min_inputs = std::min(s.min_inputs, inputs);
    s.max_inputs = std::max(s.max_inputs, inputs);
    sum_inputs += inputs;
    s.min_clocks = std::min(s.min_clocks, clocks);
    s.max_clocks = std::max(s.max_clocks, clocks);
    sum_clocks += clocks;
    // Guards the histogram's index; a count outside 0 to lut_size would still enter the minimum,
    // maximum and average.
    if (inputs >= 0 && inputs <= lut_size)
      ++s.inputs_histogram[inputs];
    ++s.clocks_histogram[clocks];
  }
  // Single-precision quotients (so an empty netlist prints what 0/0 gives in float).
  float blocks_as_float = static_cast<float>(s.logic_blocks);
  s.average_inputs = static_cast<float>(sum_inputs) / blocks_as_float;
  s.average_clocks = static_cast<float>(sum_clocks) / blocks_as_float;

  std::ostream& out = console.out;
  out << "\nUnclustered Netlist Statistics:\n\n";
  print(out, "%d Logic Blocks.\n", s.logic_blocks);
  out << "\n\t\t\tAverage\t\tMin\tMax\n";
  print(out, "Logic Blocks / Cluster\t%f\t%d\t%d\n", 1.0, 1, 1);
  print(out, "Used Inputs / Cluster\t%f\t%d\t%d\n", s.average_inputs, s.min_inputs, s.max_inputs);
  print(out, "Used Clocks / Cluster\t%f\t%d\t%d\n", s.average_clocks, s.min_clocks, s.max_clocks);
  out << "\n";
  return s;
}

} // namespace ploxen

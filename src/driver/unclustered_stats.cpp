#include "driver/unclustered_stats.h"

#include <algorithm>

namespace ploxen {

void unclustered_stats(const Netlist& netlist, Console& console) {
  const int lut_size = netlist.lut_size;
  const int logic_blocks = netlist.num_logic_blocks();
  int min_inputs = lut_size + 1, max_inputs = -1, sum_inputs = 0;
  int min_clocks = 2, max_clocks = -1, sum_clocks = 0;
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    const Block& block = netlist.blocks[b];
    if (!is_logic_block(block.type))
      continue;
    int inputs = num_input_pins(netlist, b, console);
    int clocks = netlist.clock_net(block) != OPEN ? 1 : 0;
    min_inputs = std::min(min_inputs, inputs);
    max_inputs = std::max(max_inputs, inputs);
    sum_inputs += inputs;
    min_clocks = std::min(min_clocks, clocks);
    max_clocks = std::max(max_clocks, clocks);
    sum_clocks += clocks;
  }
  // Single-precision quotients (so an empty netlist prints what 0/0 gives in float).
  float blocks_as_float = static_cast<float>(logic_blocks);
  float average_inputs = static_cast<float>(sum_inputs) / blocks_as_float;
  float average_clocks = static_cast<float>(sum_clocks) / blocks_as_float;

  std::ostream& out = console.out;
  out << "\nUnclustered Netlist Statistics:\n\n";
  print(out, "%d Logic Blocks.\n", logic_blocks);
  out << "\n\t\t\tAverage\t\tMin\tMax\n";
  print(out, "Logic Blocks / Cluster\t%f\t%d\t%d\n", 1.0, 1, 1);
  print(out, "Used Inputs / Cluster\t%f\t%d\t%d\n", average_inputs, min_inputs, max_inputs);
  print(out, "Used Clocks / Cluster\t%f\t%d\t%d\n", average_clocks, min_clocks, max_clocks);
  out << "\n";
}

} // namespace ploxen

#include "cluster/netlist_checks.h"

namespace ploxen {

void check_clocks(const Netlist& netlist, const ClockNets& is_clock, Console& console) {
  const int lut_size = netlist.lut_size;
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    const Block& block = netlist.blocks[b];
    if (!is_logic_block(block.type))
      continue;
    for (int i = 1; i <= lut_size; ++i) {
      int net = block.nets[i];
      if (net == OPEN || is_clock[net] != 1)
        continue;
      fail(console.out, strprintf("Error in check_clocks.  Net %d (%s) is a clock, but also\n"
                                  "\tconnects to a LUT input on block %d (%s).\n"
                                  "This would break the current clustering implementation and is "
                                  "electrically\n\tquestionable, so clustering has been aborted.\n",
                                  net, netlist.nets[net].name.c_str(), b, block.name.c_str()));
    }
  }
}

void check_for_duplicate_inputs(const Netlist& netlist, Console& console) {
  const int lut_size = netlist.lut_size;
  std::vector<int> uses(netlist.num_nets(), 0);
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    const Block& block = netlist.blocks[b];
    if (!is_logic_block(block.type))
      continue;
    for (int i = 1; i <= lut_size; ++i) {
      int net = block.nets[i];
      if (net == OPEN)
        continue;
      if (uses[net]++ > 0) {
        fail(console.out,
             strprintf("\nError in check_for_duplicate_inputs.\nBlock #%d (%s) connects "
                       "multiple input pins to net #%d (%s).\n"
                       "Multiple connections to a LUT's inputs doesn't make sense from a "
                       "technology \nmapping standpoint, and the clusterer assumes LUT inputs "
                       "are unique.\nAborting.\n",
                       b, block.name.c_str(), net, netlist.nets[net].name.c_str()));
      }
    }
    for (int i = 1; i <= lut_size; ++i) {
      if (block.nets[i] != OPEN)
        uses[block.nets[i]] = 0;
    }
  }
}

} // namespace ploxen

/*
 * Collects the nets on the clock pins of latches, alone or packed with a LUT, counting each net
 * once, and warns when several would be global.
 */
#include "netlist/packing.h"

namespace ploxen {

ClockNets mark_clock_nets(const Netlist& netlist, bool global_clocks, Console& console) {
  ClockNets is_clock(netlist.nets.size());
  int num_clocks = 0;
  for (const Block& block : netlist.blocks) {
    if (block.type != LATCH && block.type != LUT_AND_LATCH)
      continue;
    int clock = netlist.clock_net(block);
    // OPEN is no net index, so it must be tested before the lookup.
    if (clock == OPEN || is_clock[clock])
      continue;
    is_clock.mark(clock);
    ++num_clocks;
  }
  if (num_clocks > 1 && global_clocks) {
    print(console.out, "Warning:  circuit contains %d clocks.\n", num_clocks);
    print(console.out, "          All will be marked global.\n");
  }
  return is_clock;
}

} // namespace ploxen

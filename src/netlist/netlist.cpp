/*
 * Derives a block's connected inputs from its pin count by taking off the output, and the clock
 * too when it holds a flip-flop; other types end the run.
 */
#include "netlist/netlist.h"

#include "support/console.h"

namespace ploxen {

int num_input_pins(const Netlist& netlist, int block, Console& console) {
  const Block& b = netlist.blocks[block];
  switch (b.type) {
  case LUT:
    return b.pin_count - 1;
  case LATCH:
  case LUT_AND_LATCH:
    return b.pin_count - 2;
  default:
    fail(
        console.out,
        strprintf("Error in num_input_pins:  Unexpected block type %d\n for block %d.  Aborting.\n",
                  static_cast<int>(b.type), block));
  }
}

} // namespace ploxen

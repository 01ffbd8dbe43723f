/*
 * Walks the connected inputs of logic blocks and reports the first one that breaks a rule the
 * clusterer depends on. Both checks share one walker and differ only in the visitor they hand it,
 * which returns early for a good pin and calls fail for a bad one.
 */
#include "cluster/netlist_checks.h"

namespace ploxen {

namespace {

// Calls `visit(block, net)` for every connected LUT input of every logic block, in block order
// and pin order.
template <class Visit> void for_each_logic_input(const Netlist& netlist, Visit&& visit) {
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    if (!is_logic_block(netlist.blocks[b].type))
      continue;
    for (int net : netlist.input_nets(netlist.blocks[b])) {
      // Both visitors index per-net arrays with the net, so an unconnected pin must not reach
      // them.
      if (net != OPEN)
        visit(b, net);
    }
  }
}

} // namespace

void check_clocks(const Netlist& netlist, const ClockNets& is_clock, Console& console) {
  for_each_logic_input(netlist, [&](int b, int net) {
    if (!is_clock[net])
      return;
    fail(console.out,
         strprintf("Error in check_clocks.  Net %d (%s) is a clock, but also\n"
                   "\tconnects to a LUT input on block %d (%s).\n"
                   "This would break the current clustering implementation and is "
                   "electrically\n\tquestionable, so clustering has been aborted.\n",
                   net, netlist.nets[net].name.c_str(), b, netlist.blocks[b].name.c_str()));
  });
}

// One array serves all blocks without being reset, because the walker finishes the pins of one
// block before it starts the next. With block 3 on nets 5, 7, 5, the first pin sets last_user[5]
// to 3 and the third finds 3 there, so it is reported.
void check_for_duplicate_inputs(const Netlist& netlist, Console& console) {
  // Per net, the last block seen using it as an input.
  std::vector<int> last_user(netlist.num_nets(), OPEN);
  for_each_logic_input(netlist, [&](int b, int net) {
    if (last_user[net] != b) {
      last_user[net] = b;
      return;
    }
    fail(console.out,
         strprintf("\nError in check_for_duplicate_inputs.\nBlock #%d (%s) connects "
                   "multiple input pins to net #%d (%s).\n"
                   "Multiple connections to a LUT's inputs doesn't make sense from a "
                   "technology \nmapping standpoint, and the clusterer assumes LUT inputs "
                   "are unique.\nAborting.\n",
                   b, netlist.blocks[b].name.c_str(), net, netlist.nets[net].name.c_str()));
  });
}

} // namespace ploxen

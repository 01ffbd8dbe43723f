#include "netlist/packing.h"

namespace ploxen {

namespace {

// The LUT that alone feeds this flip-flop's data input, or OPEN.
int sole_feeding_lut(const Netlist& netlist, const Block& flip_flop) {
  int data = flip_flop.nets[1];
  if (data == OPEN || netlist.nets[data].num_pins != 2)
    return OPEN;
  int driver = netlist.driver(data);
  if (driver == OPEN || netlist.blocks[driver].type != LUT)
    return OPEN;
  return driver;
}

// Folds flip-flop `ff` into the LUT `lut` that alone feeds it. The flip-flop's entries in its
// output and clock nets are handed over later, all at once (see pack_luts_and_ffs).
void merge(Netlist& netlist, int lut, int ff) {
  Block& l = netlist.blocks[lut];
  Block& f = netlist.blocks[ff];
  int data = f.nets[1];
  Net& absorbed = netlist.nets[data];
  netlist.pins(data)[0] = OPEN;
  l.internal_probability = absorbed.probability;
  l.internal_density = absorbed.density;
  ++l.pin_count;
  std::swap(l.name, f.name);
  l.nets[0] = f.nets[0];
  l.nets[netlist.clock_pin()] = netlist.clock_net(f);
  f.type = EMPTY;
  l.type = LUT_AND_LATCH;
  // The output's driver is what later merge decisions look at, so it changes hands at once.
  if (l.nets[0] == OPEN)
    return;
  std::span<int> output_pins = netlist.pins(l.nets[0]);
  if (!output_pins.empty() && output_pins[0] == ff)
    output_pins[0] = lut;
}

} // namespace

// Replacing the flip-flop by the LUT in its nets right away would rescan the clock net, shared by
// every flip-flop, once per merge. A flip-flop sits only on its data, output and clock nets, and
// the data net dies with the merge, so one pass over the live output and clock nets at the end
// gives the same pin lists.
void pack_luts_and_ffs(Netlist& netlist) {
  for (Block& block : netlist.blocks) {
    block.internal_probability = 0.0f;
    block.internal_density = 0.0f;
  }
  std::vector<int> merged_into(netlist.blocks.size(), OPEN);
  std::vector<char> touched(netlist.nets.size(), 0);
  for (int ff = 0; ff < netlist.num_blocks(); ++ff) {
    if (netlist.blocks[ff].type != LATCH)
      continue;
    int lut = sole_feeding_lut(netlist, netlist.blocks[ff]);
    if (lut == OPEN)
      continue;
    merge(netlist, lut, ff);
    merged_into[ff] = lut;
    for (int net : {netlist.output_net(netlist.blocks[lut]), netlist.clock_net(lut)}) {
      if (net != OPEN)
        touched[net] = 1;
    }
  }
  for (int net = 0; net < netlist.num_nets(); ++net) {
    if (!touched[net])
      continue;
    for (int& pin : netlist.pins(net)) {
      if (pin != OPEN && merged_into[pin] != OPEN)
        pin = merged_into[pin];
    }
  }
}

} // namespace ploxen

/*
 * Writes the record of one cluster from pins assigned beforehand. ClusterPins is only read here,
 * so the call belongs after assign_cluster_pins and before reset_cluster_pins clears the maps. A
 * block's position in `members` is its BLE number, which in turn fixes its output pin.
 */
#include "output/cluster_record.h"

#include <string>

namespace ploxen {

namespace {

void print_cluster_pin_line(TokenWriter& tokens, const ClusterPins& pins) {
  tokens.start_line("pinlist: ");
  for (int net : pins.pin_to_net)
    tokens.print_net_name(net);
  tokens.end_line("\n");
}

// A LUT input names the BLE that drives it when the net comes from inside the cluster.
void print_subblock_ipin(TokenWriter& tokens, int net, const ClusterPinLayout& layout,
                         const ClusterPins& pins) {
  if (net == OPEN) {
    tokens.print_string("open");
    return;
  }
  // A net without a pin in this cluster gives -1, which is no output pin and prints as "open".
  const int pin = pins.net_to_pin[net];
  if (layout.is_output_pin(pin)) {
    // With 10 cluster inputs, pin 12 is the output of BLE 2 and prints as "ble_2".
    tokens.print_string("ble_" + std::to_string(pin - layout.inputs));
  } else {
    tokens.print_net_number(pin);
  }
}

void print_subblock_opin(TokenWriter& tokens, int out, int ble, const ClusterPinLayout& layout,
                         const ClusterPins& pins, bool muxes_to_outputs, Console& console) {
  if (out == OPEN)
    fail(console.out, strprintf("Error in print_subblock_opin:  inet = %d.\n", out));
  const int pin = layout.output_pin(ble);
  // Without output muxes the BLE is hard-wired to its pin, used outside or not.
  const bool dropped = pins.pin_to_net[pin] == -1;
  tokens.print_net_number(muxes_to_outputs && dropped ? -1 : pin);
}

void print_subblock(TokenWriter& tokens, const Netlist& netlist, int block, int ble,
                    const ClusterPinLayout& layout, const ClusterPins& pins, bool muxes_to_outputs,
                    Console& console) {
  const Block& b = netlist.blocks[block];
  tokens.start_line("subblock: ");
  tokens.print_string(b.name);
  // Entry 0 of a block's nets is its output, so the LUT inputs are entries 1 to K.
  for (int i = 1; i <= layout.lut_size; ++i)
    print_subblock_ipin(tokens, b.nets[i], layout, pins);
  print_subblock_opin(tokens, b.nets[0], ble, layout, pins, muxes_to_outputs, console);
  // The clock has a map of its own because one net may sit on an ordinary pin and on a clock pin
  // of the same cluster.
  const int clock = netlist.clock_net(b);
  tokens.print_net_number(clock == OPEN ? -1 : pins.net_to_clock_pin[clock]);
  tokens.end_line("\n");
}

} // namespace

void write_cluster_record(OutputFile& file, TokenWriter& tokens, const Netlist& netlist,
                          std::span<const int> members, const ClusterPinLayout& layout,
                          const ClusterPins& pins, bool muxes_to_outputs, Console& console) {
  file.write(".clb ");
  // The first member is read unchecked, so a cluster needs at least one block.
  file.write_c_string(netlist.blocks[members[0]].name.c_str());
  file.put('\n');
  print_cluster_pin_line(tokens, pins);
  for (size_t k = 0; k < members.size(); ++k) {
    print_subblock(tokens, netlist, members[k], static_cast<int>(k), layout, pins, muxes_to_outputs,
                   console);
  }
  file.write("\n");
}

} // namespace ploxen

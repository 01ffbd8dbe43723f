/*
 * Writes a logic block as a cluster with a single BLE, so that cluster pins and block pins
 * coincide and no assignment is needed. The pin line names the nets by position and the subblock
 * line refers to those positions by number, so both have to walk the inputs in the same order.
 */
#include "output/single_block_record.h"

namespace ploxen {

namespace {

// What follows the name on the ".clb" line.
std::string_view header_comment(BlockType type) {
  switch (type) {
  case LUT:
    return "  # Only LUT used.\n";
  case LATCH:
    return "  # Only LATCH used.\n";
  default:
    return "  # Both LUT and LATCH used.\n";
  }
}

void print_pins(TokenWriter& tokens, const Netlist& netlist, const Block& b) {
  tokens.start_line("pinlist: ");
  // Unconnected inputs are printed too, as "open", so that the pins after them keep their numbers.
  for (int net : netlist.input_nets(b))
    tokens.print_net_name(net);
  tokens.print_net_name(netlist.output_net(b));
  tokens.print_net_name(netlist.clock_net(b));
  tokens.end_line("\n");
}

void print_basic_subblock(TokenWriter& tokens, const Netlist& netlist, const Block& b) {
  tokens.start_line("subblock: ");
  tokens.print_string(b.name);
  const std::span<const int> inputs = netlist.input_nets(b);
  for (size_t i = 0; i < inputs.size(); ++i)
    tokens.print_net_number(inputs[i] == OPEN ? -1 : static_cast<int>(i));
  tokens.print_net_number(netlist.lut_size);
  tokens.print_net_number(netlist.clock_net(b) == OPEN ? -1 : netlist.clock_pin());
  tokens.end_line("\n\n");
}

} // namespace

void write_single_block_record(OutputFile& file, TokenWriter& tokens, const Netlist& netlist,
                               int block) {
  const Block& b = netlist.blocks[block];
  file.write(".clb ");
  file.write_c_string(b.name.c_str());
  file.write(header_comment(b.type));
  print_pins(tokens, netlist, b);
  print_basic_subblock(tokens, netlist, b);
}

} // namespace ploxen

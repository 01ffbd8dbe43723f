#include "output/single_block_record.h"

namespace ploxen {

namespace {

const char* header_format(BlockType type) {
  switch (type) {
  case LUT:
    return ".clb %s  # Only LUT used.\n";
  case LATCH:
    return ".clb %s  # Only LATCH used.\n";
  default:
    return ".clb %s  # Both LUT and LATCH used.\n";
  }
}

void print_pins(TokenWriter& tokens, const Block& b, int lut_size) {
  tokens.start_line("pinlist: ");
  for (int i = 1; i <= lut_size; ++i)
    tokens.print_net_name(b.nets[i]);
  tokens.print_net_name(b.nets[0]);
  tokens.print_net_name(b.nets[lut_size + 1]);
  tokens.end_line("\n");
}

void print_basic_subblock(TokenWriter& tokens, const Block& b, int lut_size) {
  tokens.start_line("subblock: ");
  tokens.print_string(b.name);
  for (int i = 0; i < lut_size; ++i)
    tokens.print_net_number(b.nets[i + 1] == OPEN ? -1 : i);
  tokens.print_net_number(lut_size);
  tokens.print_net_number(b.nets[lut_size + 1] == OPEN ? -1 : lut_size + 1);
  tokens.end_line("\n\n");
}

} // namespace

void write_single_block_record(OutputFile& file, TokenWriter& tokens, const Netlist& netlist,
                               int block, int lut_size) {
  const Block& b = netlist.blocks[block];
  file.printf(header_format(b.type), b.name.c_str());
  print_pins(tokens, b, lut_size);
  print_basic_subblock(tokens, b, lut_size);
}

} // namespace ploxen

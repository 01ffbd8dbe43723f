// The one place where the checker calls ploxen's netlist library: reading, packing, compression
// and clock marking, exactly as the ploxen driver runs them, turned into the checker's records.
#include "check/packed_design.h"

#include <sstream>

#include "netlist/blif_reader.h"
#include "netlist/netlist.h"
#include "netlist/packing.h"

namespace ploxen::check {

static_assert(kMaxLutInputs == MAXLUT);
static_assert(kNoNet == OPEN);

namespace {

BlockKind kind_of(BlockType type) {
  switch (type) {
  case INPAD:
    return BlockKind::InputPad;
  case OUTPAD:
    return BlockKind::OutputPad;
  case LATCH:
    return BlockKind::Latch;
  case LUT_AND_LATCH:
    return BlockKind::LutAndLatch;
  default:
    return BlockKind::Lut;
  }
}

// Moves the names and truth tables out of ploxen's netlist into the checker's records.
PackedDesign convert(Netlist& netlist, const std::vector<int>& is_clock, int lut_size) {
  PackedDesign design;
  design.lut_size = lut_size;
  design.model = netlist.model;
  design.nets.resize(netlist.nets.size());
  for (int n = 0; n < netlist.num_nets(); ++n) {
    DesignNet& net = design.nets[n];
    net.name = std::move(netlist.nets[n].name);
    net.driver = netlist.driver(n);
    net.is_clock = is_clock[n] != 0;
  }
  design.blocks.resize(netlist.blocks.size());
  design.functions = std::move(netlist.function_text);
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    Block& from = netlist.blocks[b];
    DesignBlock& to = design.blocks[b];
    to.name = std::move(from.name);
    to.kind = kind_of(from.type);
    to.output = from.nets[0];
    if (is_logic(to.kind)) {
      for (int i = 0; i < lut_size; ++i)
        to.inputs[i] = from.nets[i + 1];
      to.clock = from.nets[lut_size + 1];
      to.function = from.function;
    }
  }
  return design;
}

template <class Read>
PackedDesign read_and_pack(const std::string& what, int lut_size, bool global_clocks,
                           Console& console, Read read) {
  // The reader's warnings about a netlist it accepts are not the checker's business; its
  // messages are shown only when it refuses the netlist.
  std::ostringstream out, err;
  Console quiet{out, err};
  try {
    Netlist netlist = read(quiet);
    std::vector<std::string> unused_inputs;
    for (const Block& block : netlist.blocks)
      if (block.type == EMPTY) // before packing, only the reader's unused input pads
        unused_inputs.push_back(block.name);
    pack_luts_and_ffs(netlist, lut_size);
    compress_netlist(netlist, lut_size);
    std::vector<int> is_clock = alloc_and_load_is_clock(netlist, global_clocks, lut_size, quiet);
    PackedDesign design = convert(netlist, is_clock, lut_size);
    design.unused_inputs = std::move(unused_inputs);
    return design;
  } catch (const RunError&) {
    console.out << out.str();
    console.err << err.str();
    fail(console.out, "Error:  cannot read the netlist " + what + ".\n");
  }
}

} // namespace

PackedDesign read_packed_design(const std::string& blif_file, int lut_size, bool global_clocks,
                                Console& console) {
  return read_and_pack(blif_file, lut_size, global_clocks, console, [&](Console& quiet) {
    return read_blif_and_activity(blif_file, "", lut_size, quiet);
  });
}

PackedDesign packed_design_from_text(std::string_view blif_text, int lut_size, bool global_clocks,
                                     Console& console) {
  return read_and_pack("given as text", lut_size, global_clocks, console, [&](Console& quiet) {
    return read_blif_text(blif_text, "", lut_size, quiet);
  });
}

} // namespace ploxen::check

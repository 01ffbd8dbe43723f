// The one place where the checker calls ploxen's netlist library: reading, packing, compression
// and clock marking, exactly as the ploxen driver runs them, turned into the checker's records.
#include "check/packed_design.h"

#include <algorithm>
#include <span>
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
PackedDesign convert(Netlist& netlist, const ClockNets& is_clock, int lut_size) {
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
    to.output = netlist.output_net(from);
    if (is_logic(to.kind)) {
      const std::span<const int> inputs = netlist.input_nets(from);
      std::copy(inputs.begin(), inputs.end(), to.inputs.begin());
      to.clock = netlist.clock_net(from);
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
        unused_inputs.emplace_back(block.name);
    pack_luts_and_ffs(netlist);
    compress_netlist(netlist);
    ClockNets is_clock = mark_clock_nets(netlist, global_clocks, quiet);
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
    return read_blif(blif_file, lut_size, quiet).netlist;
  });
}

PackedDesign packed_design_from_text(std::string_view blif_text, int lut_size, bool global_clocks,
                                     Console& console) {
  return read_and_pack("given as text", lut_size, global_clocks, console, [&](Console& quiet) {
    return read_blif_text(blif_text, lut_size, quiet).netlist;
  });
}

} // namespace ploxen::check

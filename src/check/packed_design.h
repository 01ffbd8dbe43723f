// The design a ".net" file must implement: the BLIF netlist after packing LUTs with their
// flip-flops, as ploxen itself reads and packs it.
//
// The rest of the checker sees only these plain records; packed_design.cpp alone talks to
// ploxen's netlist library.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/console.h"

namespace ploxen::check {

constexpr int kMaxLutInputs = 7;
constexpr int kNoNet = -1;

enum class BlockKind { InputPad, OutputPad, Lut, Latch, LutAndLatch };

inline bool is_logic(BlockKind kind) {
  return kind == BlockKind::Lut || kind == BlockKind::Latch || kind == BlockKind::LutAndLatch;
}

struct DesignBlock {
  std::string name;
  BlockKind kind = BlockKind::Lut;
  int output = kNoNet; // the net a pad drives or receives, or a logic block's output
  std::array<int, kMaxLutInputs> inputs; // LUT inputs by position (a flip-flop: its data first)
  int clock = kNoNet;
  int64_t function = -1; // offset of the truth table in PackedDesign::functions, -1 for none

  DesignBlock() { inputs.fill(kNoNet); }
};

struct DesignNet {
  std::string name;
  int driver = -1; // the block that drives it
  bool is_clock = false;
};

struct PackedDesign {
  int lut_size = 4;
  std::string model;
  std::vector<DesignBlock> blocks; // input pads, output pads, then logic blocks
  std::vector<DesignNet> nets;
  std::string functions; // all truth tables back to back, 2^K characters each
  // Inputs that the BLIF declares but nothing uses: ploxen drops them, with their nets.
  std::vector<std::string> unused_inputs;

  int num_blocks() const { return static_cast<int>(blocks.size()); }
  int num_nets() const { return static_cast<int>(nets.size()); }
  std::string_view function(int block) const {
    const DesignBlock& b = blocks[block];
    if (b.function < 0)
      return {};
    return std::string_view(functions).substr(b.function, size_t{1} << lut_size);
  }
};

// Reads, packs and marks clocks exactly as ploxen does. A netlist ploxen refuses prints ploxen's
// messages and "Error:  cannot read the netlist <file>." on `console.out`, then throws RunError(1).
PackedDesign read_packed_design(const std::string& blif_file, int lut_size, bool global_clocks,
                                Console& console);

// The same on a netlist in memory.
PackedDesign packed_design_from_text(std::string_view blif_text, int lut_size, bool global_clocks,
                                     Console& console);

} // namespace ploxen::check

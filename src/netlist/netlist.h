// The circuit: blocks (pads and logic elements) and nets, referring to each other by index.
//
// The reader builds both arrays, packing and compression rewrite them once, and every later stage
// only reads them: what a stage finds about them it returns.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/compact_name.h"

namespace ploxen {

constexpr int MAXLUT = 7;
constexpr int OPEN = -1;

enum BlockType : int8_t {
  INPAD = -2,
  OUTPAD = -1,
  LUT = 0,
  LATCH = 1,
  EMPTY = 2,
  LUT_AND_LATCH = 3,
};

inline bool is_logic_block(BlockType type) {
  return type == LUT || type == LATCH || type == LUT_AND_LATCH;
}
inline bool is_pad(BlockType type) {
  return type == INPAD || type == OUTPAD;
}

// A netlist keeps one of these for every block all run long: the fields are ordered and sized so
// that the record takes 72 bytes.
struct Block {
  CompactName name;
  // nets[0] output, nets[1..K] LUT inputs, nets[K+1] clock; OPEN where unconnected. The netlist
  // knows K: ask it for a block's inputs and clock.
  std::array<int, MAXLUT + 2> nets;
  BlockType type = EMPTY;
  int8_t pin_count = 0; // at most MAXLUT + 2
  float internal_probability = 0.0f;
  float internal_density = 0.0f;
  // Offset of the truth table (2^K characters) in Netlist::function_text, or -1 when absent.
  int64_t function = -1;

  Block() { nets.fill(OPEN); }
};
static_assert(sizeof(Block) == 72);

// One of these for every net, all run long: 32 bytes.
struct Net {
  CompactName name;
  int num_pins = 0;
  // Offset of this net's pin list in Netlist::pin_storage: pins[0] is the driver, then the sinks.
  // 32 bits reach 4G pins, 16 GB of pin lists: far more than a netlist that fits in memory has.
  uint32_t first_pin = 0;
  float probability = 0.0f;
  float density = 0.0f;
};
static_assert(sizeof(Net) == 32);

// One flag per net.
class NetFlags {
public:
  NetFlags() = default;
  explicit NetFlags(size_t num_nets) : flags_(num_nets, 0) {}
  // One 0 or 1 per net, in net order.
  NetFlags(std::initializer_list<int> flags) {
    for (int flag : flags)
      flags_.push_back(flag != 0 ? 1 : 0);
  }

  bool operator[](int net) const { return flags_[static_cast<size_t>(net)] != 0; }
  void mark(int net) { flags_[static_cast<size_t>(net)] = 1; }
  size_t size() const { return flags_.size(); }
  bool empty() const { return flags_.empty(); }
  bool operator==(const NetFlags&) const = default;

private:
  std::vector<uint8_t> flags_;
};

// Which nets are clock nets (on the clock pin of some flip-flop).
class ClockNets : public NetFlags {
public:
  using NetFlags::NetFlags;
};

// Which nets the clustered netlist leads between clusters (on a cluster pin): decided by the
// ".net" writer, reported by the output statistics and the activity file.
class InterclusterNets : public NetFlags {
public:
  using NetFlags::NetFlags;
};

struct Netlist {
  std::vector<Block> blocks;
  std::vector<Net> nets;
  // All pin lists back to back; each net owns the slice [first_pin, first_pin + num_pins).
  std::vector<int> pin_storage;
  // All truth tables back to back; a LUT's table is 2^K characters at Block::function.
  std::string function_text;

  std::string model;
  int lut_size = 4; // K, the inputs of every LUT
  int num_p_inputs = 0;
  int num_p_outputs = 0;
  int num_luts = 0;
  int num_latches = 0;

  int num_blocks() const { return static_cast<int>(blocks.size()); }
  int num_nets() const { return static_cast<int>(nets.size()); }
  int num_logic_blocks() const { return num_blocks() - num_p_inputs - num_p_outputs; }

  std::span<int> pins(int net) {
    Net& n = nets[net];
    return {pin_storage.data() + n.first_pin, static_cast<size_t>(n.num_pins)};
  }
  std::span<const int> pins(int net) const {
    const Net& n = nets[net];
    return {pin_storage.data() + n.first_pin, static_cast<size_t>(n.num_pins)};
  }
  int pin(int net, int index) const { return pin_storage[nets[net].first_pin + index]; }
  int driver(int net) const { return pin(net, 0); }

  // Where each of a block's nets sits in Block::nets.
  static constexpr int output_pin = 0;
  int clock_pin() const { return lut_size + 1; }
  int output_net(const Block& block) const { return block.nets[output_pin]; }
  std::span<const int> input_nets(const Block& block) const {
    return {block.nets.data() + 1, static_cast<size_t>(lut_size)};
  }
  int clock_net(const Block& block) const { return block.nets[clock_pin()]; }
  int clock_net(int block) const { return clock_net(blocks[block]); }

  // The truth table of a block, empty when it has none.
  std::string_view function(int block) const {
    const Block& b = blocks[block];
    if (b.function < 0)
      return {};
    return std::string_view(function_text).substr(b.function, size_t{1} << lut_size);
  }
};

// Number of connected input pins, clock excluded. Ends the run for a pad or an EMPTY block.
struct Console;
int num_input_pins(const Netlist& netlist, int block, Console& console);

} // namespace ploxen

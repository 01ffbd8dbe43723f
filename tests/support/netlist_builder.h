// Small packed netlists put together by name, laid out the way reading, packing and compression
// leave them, so that tests can state block and net numbers as the program sees them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "netlist/netlist.h"

namespace ploxen::test {

// Blocks come out in the reader's order: input pads, output pads, then logic blocks, each group in
// the order it was added. Nets declared with net() come first, in that order; the others are
// numbered in order of first mention over the blocks (a block's inputs, its output, its clock).
// Each net's pins list its driver, then its sinks in block order, a block's inputs before its
// clock. A logic block is named after the net it drives, which its function takes first.
class NetlistBuilder {
public:
  explicit NetlistBuilder(int lut_size = 4) : lut_size_(lut_size) {}

  NetlistBuilder& input(const std::string& net);
  NetlistBuilder& output(const std::string& net);
  // An empty truth table stands for all '0'.
  NetlistBuilder& lut(const std::string& out, const std::vector<std::string>& inputs,
                      const std::string& function = "");
  NetlistBuilder& latch(const std::string& out, const std::string& data, const std::string& clock);
  // A LUT packed with the flip-flop it feeds: named after, and driving, the flip-flop's output.
  NetlistBuilder& lut_and_latch(const std::string& out, const std::vector<std::string>& inputs,
                                const std::string& clock, const std::string& function = "");

  // Numbers the net ahead of every net that only blocks mention, whatever the call order.
  NetlistBuilder& net(const std::string& name);
  NetlistBuilder& density(const std::string& net, float value);
  // Activity of the connection from a packed LUT to its flip-flop.
  NetlistBuilder& internal_activity(const std::string& block, float probability, float density);

  // Throws std::logic_error on a net driven twice or never, or a density on an unknown net.
  Netlist build() const;
  // 1 for each net on the clock pin of a flip-flop.
  ClockNets is_clock() const;

private:
  struct BlockPlan {
    BlockType type;
    std::string out;
    std::vector<std::string> inputs{};
    std::string clock{};
    std::string function{};
    float internal_probability = 0.0f;
    float internal_density = 0.0f;
  };

  class NetNumbers;

  NetlistBuilder& add_logic(BlockPlan plan);
  std::vector<const BlockPlan*> block_order() const;
  Block wire(const BlockPlan& plan, NetNumbers& net_of) const;

  int lut_size_;
  std::vector<BlockPlan> inputs_, outputs_, logic_;
  std::vector<std::string> declared_nets_;
  std::map<std::string, float> densities_;
};

// 1 for each net on the clock pin of a flip-flop.
ClockNets clock_nets(const Netlist& netlist, int lut_size);

// The cluster of every block before clustering: -2 for a pad, -1 for a logic block.
std::vector<int> unclustered_map(const Netlist& netlist);

// Throw std::logic_error when there is no such block or net.
int block_named(const Netlist& netlist, const std::string& name);
int net_named(const Netlist& netlist, const std::string& name);

} // namespace ploxen::test

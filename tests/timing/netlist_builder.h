// Small netlists written block by block, wired the way the reader wires them: nets numbered in
// order of first mention, each net's driver first and its sinks in block order (a block's LUT
// inputs in order, then its clock).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "netlist/netlist.h"

namespace ploxen::test {

class NetlistBuilder {
public:
  explicit NetlistBuilder(int lut_size = 4) : lut_size_(lut_size) {}

  // Add the input pads first, then the output pads, then the logic blocks; each returns the
  // block's index.
  int input(const std::string& net);
  int output(const std::string& net);
  int lut(const std::string& out, const std::vector<std::string>& inputs);
  int latch(const std::string& d, const std::string& q, const std::string& clock);
  // A LUT packed with the flip-flop it feeds: named after, and driving, the flip-flop's output.
  int lut_and_latch(const std::string& q, const std::vector<std::string>& inputs,
                    const std::string& clock);

  Netlist build() const;
  // 1 for each net on the clock pin of a flip-flop.
  std::vector<int> is_clock() const;
  int net(const std::string& name) const { return net_index_.at(name); }

private:
  int net_of(const std::string& name);
  int add(Block block);

  int lut_size_;
  std::vector<Block> blocks_;
  std::vector<std::string> net_names_;
  std::map<std::string, int> net_index_;
};

// The cluster map before clustering: -2 for pads, -1 for logic blocks.
std::vector<int> unclustered_map(const Netlist& netlist);

} // namespace ploxen::test

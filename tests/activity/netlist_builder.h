// Packed netlists put together by hand for the activity tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "netlist/netlist.h"

namespace ploxen::test {

// Blocks are numbered in the order they are added (add pads first, as the reader would) and nets
// in the order their names are first used. Each net's driver comes first in its pins, then its
// sinks in block order, a block's inputs in order before its clock.
class NetlistBuilder {
public:
  explicit NetlistBuilder(int lut_size) : lut_size_(lut_size) {}

  int input(const std::string& net);
  int output(const std::string& net);
  // A LUT on the given inputs; its truth table defaults to all '0'.
  int lut(const std::string& output, const std::vector<std::string>& inputs,
          const std::string& function = "");
  int latch(const std::string& data, const std::string& output, const std::string& clock);
  int lut_and_latch(const std::string& output, const std::vector<std::string>& inputs,
                    const std::string& clock, float internal_probability = 0.0f,
                    float internal_density = 0.0f, const std::string& function = "");

  int net(const std::string& name); // the net's number, made on first use
  Netlist build() const;

private:
  int add_block(Block block, const std::string& function);

  int lut_size_;
  std::vector<Block> blocks_;
  std::vector<std::string> functions_;
  std::vector<std::string> net_names_;
  std::map<std::string, int> net_of_name_;
};

} // namespace ploxen::test

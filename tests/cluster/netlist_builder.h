// Small packed netlists written out block by block, with the pad / logic order, net order and
// sink order that reading, packing and compression produce.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "netlist/netlist.h"

namespace ploxen::test {

class NetlistBuilder {
public:
  explicit NetlistBuilder(int lut_size) : lut_size_(lut_size) {}

  NetlistBuilder& input(const std::string& net);
  NetlistBuilder& output(const std::string& net);
  // A LUT named after its output net.
  NetlistBuilder& lut(const std::string& out, const std::vector<std::string>& inputs);
  NetlistBuilder& latch(const std::string& data, const std::string& out, const std::string& clock);
  // A LUT packed with the flip-flop it feeds.
  NetlistBuilder& lut_ff(const std::string& out, const std::vector<std::string>& inputs,
                         const std::string& clock);
  NetlistBuilder& density(const std::string& net, float value);

  Netlist build() const;

private:
  struct BlockPlan {
    BlockType type;
    std::string out;
    std::vector<std::string> inputs;
    std::string clock;
  };
  int lut_size_;
  std::vector<BlockPlan> inputs_, outputs_, logic_;
  std::map<std::string, float> densities_;
};

// 1 for every net on the clock pin of a flip-flop.
std::vector<int> clock_nets(const Netlist& netlist, int lut_size);

int block_named(const Netlist& netlist, const std::string& name);
int net_named(const Netlist& netlist, const std::string& name);

} // namespace ploxen::test

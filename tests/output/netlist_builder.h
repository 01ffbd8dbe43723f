// Small packed netlists built by name, for the writer tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "netlist/netlist.h"
#include "output/cluster_map.h"

namespace ploxen::test {

// Nets are numbered in order of first mention (inputs of a call before its output, then the
// clock). Each net's pin list starts with its driver and lists its sinks in block order.
class NetlistBuilder {
public:
  explicit NetlistBuilder(int lut_size) : lut_size_(lut_size) {}

  int input(const std::string& net);
  int output(const std::string& net);
  int lut(const std::string& out, const std::vector<std::string>& inputs);
  int latch(const std::string& out, const std::string& data, const std::string& clock);
  int lut_and_latch(const std::string& out, const std::vector<std::string>& inputs,
                    const std::string& clock);
  int net(const std::string& name); // declares the net now if it is new

  Netlist build() const;
  std::vector<int> is_clock() const;

private:
  int add_block(const std::string& name, BlockType type);

  int lut_size_;
  Netlist netlist_;
  std::map<std::string, int> net_index_;
};

// A cluster map from rows of block indices (each row already in increasing order).
ClusterMap make_cluster_map(const std::vector<std::vector<int>>& rows, int cluster_size);

} // namespace ploxen::test

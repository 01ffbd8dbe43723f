// The connection structure the detour searches walk: which blocks each measured net joins, and
// which measured nets each block lies on, both in compact offset-indexed arrays.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "netlist/netlist.h"

namespace ploxen {

// A net is measured, and may carry a detour, when it has at least two pins and is not one of the
// conventional clock names.
bool is_measured_net(const Net& net);

class MetricGraph {
public:
  explicit MetricGraph(const Netlist& netlist);

  int num_blocks() const { return static_cast<int>(blocks_.size()); }
  int num_nets() const { return static_cast<int>(nets_.size()); }

  // A measured net's distinct blocks in pin order (driver first); empty for other nets.
  std::span<const int> blocks_of(int net) const {
    return {blocks_in_pin_order_.data() + nets_[net].start, static_cast<size_t>(nets_[net].size)};
  }
  // The same blocks by increasing index.
  std::span<const int> sorted_blocks_of(int net) const {
    return {blocks_in_index_order_.data() + nets_[net].start, static_cast<size_t>(nets_[net].size)};
  }
  double crossing_cost(int net) const { return 0.5 * nets_[net].num_pins; }
  int num_pins(int net) const { return nets_[net].num_pins; }
  // The pins of the `count` measured nets with the most pins, together.
  int64_t most_pins_of_nets(int count) const;
  void prefetch_net(int net) const {
    __builtin_prefetch(&nets_[net]);
    __builtin_prefetch(&blocks_in_index_order_[nets_[net].start]);
  }
  void prefetch_pins(int net) const { __builtin_prefetch(&nets_[net].num_pins); }
  bool touches_pad(int net) const { return net_touches_pad_[net] != 0; }

  // A block's list holds every measured net it lies on, in net order, but only the first K+1
  // of them link it to other blocks in a search.
  std::span<const int> linking_nets_of(int block) const {
    return {nets_of_block_.data() + blocks_[block].start,
            static_cast<size_t>(blocks_[block].linking)};
  }

private:
  struct NetEntry {
    int start = 0; // offset into both block arrays
    int size = 0;
    int num_pins = 0; // repeated pins included: crossing the net costs half of them
  };
  struct BlockEntry {
    int start = 0;   // offset into nets_of_block_
    int linking = 0; // how many of its nets, from the start, link it
  };

  void collect_net_blocks(const Netlist& netlist);
  void collect_block_nets(int lut_size);

  std::vector<NetEntry> nets_;
  std::vector<char> net_touches_pad_; // some pin of the net is on an input or output pad
  std::vector<int> blocks_in_pin_order_;
  std::vector<int> blocks_in_index_order_;
  std::vector<BlockEntry> blocks_;
  std::vector<int> nets_of_block_;
};

} // namespace ploxen

#include "metrics/metric_graph.h"

#include <algorithm>
#include <functional>

namespace ploxen {

bool is_measured_net(const Net& net) {
  return net.num_pins >= 2 && net.name != "clk" && net.name != "pclk";
}

MetricGraph::MetricGraph(const Netlist& netlist)
    : nets_(netlist.num_nets()), net_touches_pad_(netlist.num_nets(), 0),
      blocks_(netlist.num_blocks()) {
  collect_net_blocks(netlist);
  collect_block_nets(netlist.lut_size);
}

int64_t MetricGraph::most_pins_of_nets(int count) const {
  std::vector<int64_t> pins;
  for (const NetEntry& entry : nets_) {
    if (entry.size > 0)
      pins.push_back(entry.num_pins);
  }
  if (count < static_cast<int>(pins.size())) {
    std::nth_element(pins.begin(), pins.begin() + count, pins.end(), std::greater<>());
    pins.resize(count);
  }
  int64_t total = 0;
  for (int64_t p : pins)
    total += p;
  return total;
}

// Distinct blocks of every measured net, each at its first pin.
void MetricGraph::collect_net_blocks(const Netlist& netlist) {
  std::vector<int> last_net_seen(netlist.num_blocks(), -1);
  for (int n = 0; n < netlist.num_nets(); ++n) {
    NetEntry& entry = nets_[n];
    entry.start = static_cast<int>(blocks_in_pin_order_.size());
    entry.num_pins = netlist.nets[n].num_pins;
    bool measured = is_measured_net(netlist.nets[n]);
    for (int b : netlist.pins(n)) {
      if (b < 0)
        continue;
      if (is_pad(netlist.blocks[b].type))
        net_touches_pad_[n] = 1;
      if (!measured || last_net_seen[b] == n)
        continue;
      last_net_seen[b] = n;
      blocks_in_pin_order_.push_back(b);
    }
    entry.size = static_cast<int>(blocks_in_pin_order_.size()) - entry.start;
  }
  blocks_in_index_order_ = blocks_in_pin_order_;
  for (const NetEntry& entry : nets_) {
    auto first = blocks_in_index_order_.begin() + entry.start;
    std::sort(first, first + entry.size);
  }
}

// Walking the nets in order and appending each to its blocks leaves every block's list in net
// order.
void MetricGraph::collect_block_nets(int lut_size) {
  std::vector<int> count(blocks_.size(), 0);
  for (int b : blocks_in_pin_order_)
    ++count[b];
  int offset = 0;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    blocks_[b].start = offset;
    blocks_[b].linking = std::min(count[b], lut_size + 1);
    offset += count[b];
  }
  nets_of_block_.assign(blocks_in_pin_order_.size(), 0);
  std::vector<int> fill(blocks_.size());
  for (size_t b = 0; b < blocks_.size(); ++b)
    fill[b] = blocks_[b].start;
  for (int n = 0; n < num_nets(); ++n) {
    for (int b : blocks_of(n))
      nets_of_block_[fill[b]++] = n;
  }
}

} // namespace ploxen

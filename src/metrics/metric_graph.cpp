#include "metrics/metric_graph.h"

#include <algorithm>
#include <functional>

namespace ploxen {

bool is_measured_net(const Net& net) {
  return net.num_pins >= 2 && net.name != "clk" && net.name != "pclk";
}

MetricGraph::MetricGraph(const Netlist& netlist)
    : pin_order_start_(netlist.num_nets() + 1, 0), net_touches_pad_(netlist.num_nets(), 0),
      num_blocks_(netlist.num_blocks()), links_per_block_(netlist.lut_size + 1) {
  collect_net_blocks(netlist);
  collect_links(netlist);
  collect_slots();
}

int64_t MetricGraph::most_pins_of_nets(int count) const {
  // Nets that link no block keep 0 and add nothing.
  std::vector<int> pins(num_nets(), 0);
  for (const NetLink& link : links_) {
    if (link.slot != padding_slot())
      pins[link.slot] = link.num_pins;
  }
  if (count < static_cast<int>(pins.size())) {
    std::nth_element(pins.begin(), pins.begin() + count, pins.end(), std::greater<>());
    pins.resize(count);
  }
  int64_t total = 0;
  for (int p : pins)
    total += p;
  return total;
}

// Distinct blocks of every measured net, each at its first pin.
void MetricGraph::collect_net_blocks(const Netlist& netlist) {
  std::vector<int> last_net_seen(netlist.num_blocks(), -1);
  for (int n = 0; n < netlist.num_nets(); ++n) {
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
    pin_order_start_[n + 1] = static_cast<int>(blocks_in_pin_order_.size());
  }
}

// Walking the nets in order and appending each to its blocks leaves every block's list in net
// order; only its first K+1 entries are kept. The slots are filled in later.
void MetricGraph::collect_links(const Netlist& netlist) {
  links_.assign(static_cast<size_t>(num_blocks_) * links_per_block_, NetLink{-1, 0});
  // The slots are numbered later; until then the padding is marked by -1.
  std::vector<uint8_t> count(num_blocks_, 0);
  for (int n = 0; n < num_nets(); ++n) {
    for (int b : blocks_of(n)) {
      if (count[b] < links_per_block_)
        links_[static_cast<size_t>(b) * links_per_block_ + count[b]++] = {n,
                                                                          netlist.nets[n].num_pins};
    }
  }
}

void MetricGraph::collect_slots() {
  slot_of_net_.assign(num_nets(), -1);
  std::vector<int> net_in_slot;
  net_in_slot.reserve(num_nets());
  for (NetLink& link : links_) {
    if (link.slot < 0) {
      link.slot = padding_slot();
      continue;
    }
    if (slot_of_net_[link.slot] < 0) {
      slot_of_net_[link.slot] = static_cast<int>(net_in_slot.size());
      net_in_slot.push_back(link.slot);
    }
    link.slot = slot_of_net_[link.slot];
  }
  // Nets that link no block still get a slot, for a search that hides one.
  for (int n = 0; n < num_nets(); ++n) {
    if (slot_of_net_[n] < 0) {
      slot_of_net_[n] = static_cast<int>(net_in_slot.size());
      net_in_slot.push_back(n);
    }
  }
  slot_start_.assign(num_nets() + 1, 0);
  slot_blocks_.reserve(blocks_in_pin_order_.size());
  for (int slot = 0; slot < num_nets(); ++slot) {
    const std::span<const int> blocks = blocks_of(net_in_slot[slot]);
    slot_blocks_.insert(slot_blocks_.end(), blocks.begin(), blocks.end());
    std::sort(slot_blocks_.end() - static_cast<long>(blocks.size()), slot_blocks_.end());
    slot_start_[slot + 1] = static_cast<int>(slot_blocks_.size());
  }
}

} // namespace ploxen

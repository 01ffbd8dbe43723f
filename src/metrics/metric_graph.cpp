#include "metrics/metric_graph.h"

#include <algorithm>
#include <functional>

namespace ploxen {

bool is_measured_net(const Net& net) {
  return net.num_pins >= 2 && net.name != "clk" && net.name != "pclk";
}

MetricGraph::MetricGraph(const Netlist& netlist)
    : net_touches_pad_(netlist.num_nets(), 0), num_nets_(netlist.num_nets()),
      num_blocks_(netlist.num_blocks()), links_per_block_(netlist.lut_size + 1) {
  const std::vector<int> distinct_blocks = collect_links(netlist);
  collect_slot_blocks(netlist, distinct_blocks, number_slots());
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

// Walking the nets in order and appending each to its distinct blocks leaves every block's list
// in net order; only its first K+1 entries are kept. The slots are numbered later; until then a
// link holds its net, and the padding -1. Returns each net's number of distinct blocks.
std::vector<int> MetricGraph::collect_links(const Netlist& netlist) {
  links_.assign(static_cast<size_t>(num_blocks_) * links_per_block_, NetLink{-1, 0});
  std::vector<uint8_t> count(num_blocks_, 0);
  std::vector<int> last_net_seen(num_blocks_, -1);
  std::vector<int> distinct_blocks(num_nets_, 0);
  for (int n = 0; n < num_nets_; ++n) {
    const bool measured = is_measured_net(netlist.nets[n]);
    for (int b : netlist.pins(n)) {
      if (b < 0)
        continue;
      if (is_pad(netlist.blocks[b].type))
        net_touches_pad_[n] = 1;
      if (!measured || last_net_seen[b] == n)
        continue;
      last_net_seen[b] = n;
      ++distinct_blocks[n];
      if (count[b] < links_per_block_)
        links_[static_cast<size_t>(b) * links_per_block_ + count[b]++] = {n,
                                                                          netlist.nets[n].num_pins};
    }
  }
  return distinct_blocks;
}

// Returns the net in each slot.
std::vector<int> MetricGraph::number_slots() {
  slot_of_net_.assign(num_nets_, -1);
  std::vector<int> net_in_slot;
  net_in_slot.reserve(num_nets_);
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
  for (int n = 0; n < num_nets_; ++n) {
    if (slot_of_net_[n] < 0) {
      slot_of_net_[n] = static_cast<int>(net_in_slot.size());
      net_in_slot.push_back(n);
    }
  }
  return net_in_slot;
}

void MetricGraph::collect_slot_blocks(const Netlist& netlist,
                                      const std::vector<int>& distinct_blocks,
                                      const std::vector<int>& net_in_slot) {
  slot_start_.assign(num_nets_ + 1, 0);
  for (int slot = 0; slot < num_nets_; ++slot)
    slot_start_[slot + 1] = slot_start_[slot] + distinct_blocks[net_in_slot[slot]];
  slot_blocks_.resize(slot_start_[num_nets_]);
  std::vector<int> last_slot_seen(num_blocks_, -1);
  for (int slot = 0; slot < num_nets_; ++slot) {
    const int start = slot_start_[slot];
    if (slot_start_[slot + 1] == start)
      continue;
    int filled = start;
    for (int b : netlist.pins(net_in_slot[slot])) {
      if (b >= 0 && last_slot_seen[b] != slot) {
        last_slot_seen[b] = slot;
        slot_blocks_[filled++] = b;
      }
    }
    std::sort(slot_blocks_.begin() + start, slot_blocks_.begin() + filled);
  }
}

} // namespace ploxen

#include "metrics/metric_graph.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace ploxen {

namespace {

// A link not yet filled while the links hold nets; no net has this index.
constexpr uint32_t kUnlinked = UINT32_MAX;

} // namespace

bool is_measured_net(const Net& net) {
  return net.num_pins >= 2 && net.name != "clk" && net.name != "pclk";
}

MetricGraph::MetricGraph(const Netlist& netlist, int most_pin_bits)
    : num_nets_(netlist.num_nets()), num_blocks_(netlist.num_blocks()),
      links_per_block_(netlist.lut_size + 1) {
  // The padding slot, one past the last net, must fit in a link's slot bits; a net count is an
  // int, so at least one bit is left for the pins, and at most 31 keep the mask's shift defined
  // for a netlist without nets.
  format_.pin_bits = std::min(
      {32 - static_cast<int>(std::bit_width(static_cast<uint32_t>(num_nets_))), most_pin_bits, 31});
  format_.pin_mask = (uint32_t{1} << format_.pin_bits) - 1;
  const std::vector<int> distinct_blocks = collect_links(netlist);
  collect_slot_blocks(netlist, distinct_blocks, number_slots(netlist));
}

int64_t MetricGraph::most_pins_of_nets(int count) const {
  // Nets that link no block keep 0 and add nothing.
  std::vector<int> pins(num_nets(), 0);
  for (uint32_t link : links_) {
    if (link_slot(link) != padding_slot())
      pins[link_slot(link)] = link_pins(link);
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

int MetricGraph::pins_of_large_net(int slot) const {
  return std::lower_bound(large_net_pins_.begin(), large_net_pins_.end(), std::pair{slot, 0})
      ->second;
}

// Walking the nets in order and appending each to its distinct blocks leaves every block's list
// in net order; only its first K+1 entries are kept. Until the slots are numbered a link holds
// its net, and the padding kUnlinked. Returns each net's number of distinct blocks.
std::vector<int> MetricGraph::collect_links(const Netlist& netlist) {
  links_.assign(static_cast<size_t>(num_blocks_) * links_per_block_, kUnlinked);
  std::vector<uint8_t> count(num_blocks_, 0);
  std::vector<int> last_net_seen(num_blocks_, -1);
  std::vector<int> distinct_blocks(num_nets_, 0);
  for (int n = 0; n < num_nets_; ++n) {
    if (!is_measured_net(netlist.nets[n]))
      continue;
    for (int b : netlist.pins(n)) {
      if (b < 0 || last_net_seen[b] == n)
        continue;
      last_net_seen[b] = n;
      ++distinct_blocks[n];
      if (count[b] < links_per_block_)
        links_[static_cast<size_t>(b) * links_per_block_ + count[b]++] = static_cast<uint32_t>(n);
    }
  }
  return distinct_blocks;
}

// Fills the links; returns the net in each slot.
std::vector<int> MetricGraph::number_slots(const Netlist& netlist) {
  slot_of_net_.assign(num_nets_, -1);
  std::vector<int> net_in_slot;
  net_in_slot.reserve(num_nets_);
  for (uint32_t& link : links_) {
    if (link == kUnlinked) {
      link = static_cast<uint32_t>(padding_slot()) << format_.pin_bits;
      continue;
    }
    const int n = static_cast<int>(link);
    if (slot_of_net_[n] < 0) {
      slot_of_net_[n] = static_cast<int>(net_in_slot.size());
      net_in_slot.push_back(n);
    }
    const uint32_t pins =
        std::min(static_cast<uint32_t>(netlist.nets[n].num_pins), format_.pin_mask);
    link = static_cast<uint32_t>(slot_of_net_[n]) << format_.pin_bits | pins;
  }
  // Nets that link no block still get a slot, for a search that hides one.
  for (int n = 0; n < num_nets_; ++n) {
    if (slot_of_net_[n] < 0) {
      slot_of_net_[n] = static_cast<int>(net_in_slot.size());
      net_in_slot.push_back(n);
    }
  }
  for (int slot = 0; slot < num_nets_; ++slot) {
    const int pins = netlist.nets[net_in_slot[slot]].num_pins;
    if (static_cast<uint32_t>(pins) >= format_.pin_mask)
      large_net_pins_.push_back({slot, pins});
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

// The connection structure the detour searches walk: which blocks each measured net joins, and
// which measured nets each block lies on, both in compact offset-indexed arrays.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "netlist/netlist.h"

namespace ploxen {

// A net is measured, and may carry a detour, when it has at least two pins and is not one of the
// conventional clock names.
bool is_measured_net(const Net& net);

// How a link word holds its net's slot (high bits) and pin count (low bits, all ones for the few
// nets of more pins than fit there). A search copies it into locals, where no store of its own
// can seem to change it.
struct LinkFormat {
  int pin_bits;
  uint32_t pin_mask;

  int slot(uint32_t link) const { return static_cast<int>(link >> pin_bits); }
  bool pins_fit(uint32_t link) const { return (link & pin_mask) != pin_mask; }
  uint32_t pins(uint32_t link) const { return link & pin_mask; }
};

class MetricGraph {
public:
  // Pin counts of `most_pin_bits` bits (1 or more) or more are looked up beside the links even
  // where the links would have room for them; the tests narrow it to take that path on small
  // netlists.
  explicit MetricGraph(const Netlist& netlist, int most_pin_bits = 31);

  int num_blocks() const { return num_blocks_; }
  int num_nets() const { return num_nets_; }

  // The pins of the `count` nets with the most pins that link blocks, together.
  int64_t most_pins_of_nets(int count) const;

  // The searches address nets by slot: the nets numbered in the order in which the blocks, by
  // index, first link through them, so that nets met together lie together in memory.
  int slot_of(int net) const { return slot_of_net_[net]; }
  // The distinct blocks of the net in `slot`, by increasing index; none for a net not measured.
  // Only this order is kept: a net's blocks in pin order are its pin list in the netlist.
  std::span<const int> sorted_blocks_of_slot(int slot) const {
    const int start = slot_start_[slot];
    return {slot_blocks_.data() + start, static_cast<size_t>(slot_start_[slot + 1] - start)};
  }
  void prefetch_slot(int slot) const {
    __builtin_prefetch(&slot_start_[slot]);
    __builtin_prefetch(&slot_blocks_[slot_start_[slot]]);
  }
  void prefetch_links(int block) const {
    __builtin_prefetch(&links_[static_cast<size_t>(block) * links_per_block_]);
  }
  // The nets that link the block in a search, one word each (see link_slot and link_pins): the
  // first K+1 measured nets it lies on, in net order (a block can lie on more: its inputs,
  // output and a clock not named as one), then, up to K+1 entries, links to padding_slot(),
  // which a search must treat as used from the start.
  std::span<const uint32_t> links_of(int block) const {
    return {links_.data() + static_cast<size_t>(block) * links_per_block_,
            static_cast<size_t>(links_per_block_)};
  }
  // A search reads the pins of every net it offers, so they travel with the slot.
  LinkFormat link_format() const { return format_; }
  int link_slot(uint32_t link) const { return format_.slot(link); }
  int link_pins(uint32_t link) const {
    return format_.pins_fit(link) ? static_cast<int>(format_.pins(link))
                                  : pins_of_large_net(format_.slot(link));
  }
  int pins_of_large_net(int slot) const;
  // One past the last net slot; it joins no blocks.
  int padding_slot() const { return num_nets(); }

private:
  std::vector<int> collect_links(const Netlist& netlist);
  std::vector<int> number_slots(const Netlist& netlist);
  void collect_slot_blocks(const Netlist& netlist, const std::vector<int>& distinct_blocks,
                           const std::vector<int>& net_in_slot);

  int num_nets_ = 0;
  int num_blocks_ = 0;
  // Every block has room for K+1 links, the unused ones at the end padded, so that a block's
  // links are found without first reading where they start.
  int links_per_block_ = 0;
  std::vector<uint32_t> links_;
  LinkFormat format_{};
  std::vector<std::pair<int, int>> large_net_pins_; // (slot, pins), by slot
  std::vector<int> slot_of_net_;
  std::vector<int> slot_start_; // per slot, and one past the last
  std::vector<int> slot_blocks_;
};

} // namespace ploxen

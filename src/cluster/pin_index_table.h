// The blocks of one net with their pin index on it, found by hashing the block index: whether a
// block lies on the lazy net, and where, is asked for nearly every block that a cluster
// attracts, and a table of the net's own stays in cache where the blocks' pin rows would not.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "netlist/netlist.h"

namespace ploxen {

class PinIndexTable {
public:
  // `pins` from `first` on; `keep` says which blocks to enter. A block lies on a net once from
  // the first pin that attraction visits; should it recur, its first index is kept.
  template <class Keep> void build(std::span<const int> pins, size_t first, Keep&& keep) {
    size_t capacity = std::bit_ceil(std::max<size_t>(2 * (pins.size() - first), 4));
    slots_.assign(capacity, {OPEN, -1});
    mask_ = static_cast<uint32_t>(capacity - 1);
    shift_ = 32 - std::countr_zero(capacity);
    for (size_t k = first; k < pins.size(); ++k) {
      if (!keep(pins[k]))
        continue;
      Slot& slot = slots_[probe(pins[k])];
      if (slot.block == OPEN)
        slot = {pins[k], static_cast<int>(k)};
    }
  }

  // The block's pin index, or -1 when it is not in the table.
  int find(int block) const { return slots_[probe(block)].pin_index; }

private:
  struct Slot {
    int block;
    int pin_index;
  };

  // The block's slot, or the empty one where it would go: linear probing from a
  // multiplicative hash, in a table at most half full.
  size_t probe(int block) const {
    uint32_t at = static_cast<uint32_t>(
        static_cast<uint64_t>(static_cast<uint32_t>(block) * 0x9E3779B1u) >> shift_);
    while (slots_[at].block != block && slots_[at].block != OPEN)
      at = (at + 1) & mask_;
    return at;
  }

  std::vector<Slot> slots_;
  uint32_t mask_ = 0;
  int shift_ = 32; // keeps the top bits of the product, as many as the capacity has
};

} // namespace ploxen

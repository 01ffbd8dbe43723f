// The order in which an update of the previous analysis folds the blocks of one pass again: the
// blocks by level, each with its connections in the pass's edge order, as the level sweep lays
// them out (level_layout.h), and a bit per block for those still to be folded. A block's level is
// higher than that of every block it reads, so folding the marked blocks in one ascending walk over
// the bits folds each from final values, and a block marked during the walk always lies ahead of
// it: the update is the union of the changed connections' cones, each block folded once, with no
// queue to keep in order. Private to this folder.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "timing/level_layout.h"
#include "timing/timing_graph.h"

namespace ploxen {

struct UpdateOrder {
  static constexpr uint32_t kConstantBit = LevelLayout::kConstantBit;
  static constexpr int kShift = LevelLayout::kShift;

  const LevelLayout* layout = nullptr; // owned by LevelLayouts
  std::vector<int> place_of_position;
  std::vector<uint64_t> marked; // a bit per place
  // By place, the block's step, through whose edges its changes reach the blocks it passes them
  // on to; -1 where it has none or its step offers fixed values.
  std::vector<int> passing_step;

  int position_at(int place) const { return layout->order.positions[place]; }
  int pulls_begin(int place) const { return layout->pulls_begin(place); }
  int pulls_end(int place) const { return layout->pulls_end[place]; }
  const uint32_t* pulls() const { return layout->pulls.data(); }
  void mark(int position) {
    const int place = place_of_position[position];
    marked[place >> 6] |= uint64_t{1} << (place & 63);
  }
  // Calls `fold(place)` for each marked place in ascending order, unmarking it first; places
  // marked meanwhile, which lie ahead, are met in turn. A cursor runs a few marked places ahead
  // and hands each to `fetch(place)`, to ask for what its fold will read; a place marked behind
  // the cursor is folded all the same, only not asked for.
  template <class Fold, class Fetch> void walk(Fold&& fold, Fetch&& fetch) {
    constexpr int kFetchAhead = 8;
    const size_t end = marked.size() * 64;
    size_t cursor = 0; // every marked place before it has been asked for
    int asked = 0;     // places asked for and not yet folded
    for (size_t word = 0; word < marked.size(); ++word) {
      while (marked[word] != 0) {
        const size_t place = word * 64 + std::countr_zero(marked[word]);
        marked[word] &= marked[word] - 1;
        if (place < cursor) {
          asked = std::max(asked - 1, 0);
        } else {
          cursor = place + 1;
          asked = 0;
        }
        while (asked < kFetchAhead && cursor < end) {
          const uint64_t bits = marked[cursor / 64] >> (cursor % 64);
          if (bits == 0) {
            cursor = (cursor | 63) + 1;
            continue;
          }
          cursor += std::countr_zero(bits);
          fetch(static_cast<int>(cursor++));
          ++asked;
        }
        fold(static_cast<int>(place));
      }
    }
  }
  void clear() { std::fill(marked.begin(), marked.end(), 0); }
};

// The forward pass's order: a block folds its input connections; a launching driver offers a
// start from zero and one path, so it holds up nothing.
UpdateOrder forward_update_order(const TimingGraph& graph, LevelLayouts& layouts);
// The backward pass's: a driver folds its fan-out; a sink offers the critical delay and one path.
UpdateOrder backward_update_order(const TimingGraph& graph, LevelLayouts& layouts);

} // namespace ploxen

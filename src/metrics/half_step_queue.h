// The nets a detour search has yet to cross, grouped by the distance they offer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ploxen {

// Offers are keyed by twice their distance, an integer while every distance is a multiple of
// one half. Keys are taken in increasing order; the keys of new offers must lie above the key
// last taken. Keys near it go to a ring of buckets found by a bit mask, the few far ones
// (offers across very large nets) to a heap until the ring reaches them.
class HalfStepQueue {
public:
  void clear();
  // Inline: a search adds an offer for nearly every net it meets.
  void add(uint32_t key, int net) {
    if (key - current_ >= kRing) {
      add_far(key, net);
      return;
    }
    ring_[key % kRing].push_back(net);
    occupied_ |= uint64_t{1} << (key % kRing);
  }
  // Moves to the smallest pending key and hands over its nets (in no particular order);
  // false when nothing is pending.
  bool take_next(uint32_t& key, std::vector<int>& nets);

private:
  static constexpr uint32_t kRing = 64;

  void add_far(uint32_t key, int net);
  void pull_from_far();

  uint32_t current_ = 0;
  uint64_t occupied_ = 0; // bit key % kRing: that bucket holds a net
  std::array<std::vector<int>, kRing> ring_;
  std::vector<uint64_t> far_; // min-heap of key << 32 | net
};

} // namespace ploxen

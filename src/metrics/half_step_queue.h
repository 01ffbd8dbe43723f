// The nets a detour search has yet to cross, grouped by the distance they offer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ploxen {

// Offers are keyed by twice their distance, an integer while every distance is a multiple of
// one half. Keys are taken in increasing order; the keys of new offers must lie above the key
// last taken. Keys near it go to a ring of buckets found by a bit mask, the few far ones
// (offers across very large nets) to a heap until the ring reaches them.
//
// A search adds an offer for nearly every net it meets, so an add does no bounds work: the
// caller reserves room for a batch of adds first, and the queue keeps a bound on the room left
// in every bucket, growing them all only when the bound falls short.
class HalfStepQueue {
public:
  void clear();
  // Room for `adds` more offers, whichever buckets they go to.
  void reserve(uint32_t adds) {
    if (room_ < adds)
      grow(adds);
    room_ -= adds;
  }
  // Inline, after reserve.
  void add(uint32_t key, int net) {
    if (key - current_ >= kRing) {
      add_far(key, net);
      return;
    }
    const uint32_t slot = key % kRing;
    buckets_[slot][sizes_[slot]++] = net;
    occupied_ |= uint64_t{1} << slot;
  }
  // Moves to the smallest pending key and gives its nets (in no particular order), valid until
  // the next reserve or take; false when nothing is pending.
  bool take_next(uint32_t& key, std::span<const int>& nets);

private:
  static constexpr uint32_t kRing = 64;

  void grow(uint32_t adds);
  void add_far(uint32_t key, int net);
  void pull_from_far();

  uint32_t current_ = 0;
  uint64_t occupied_ = 0; // bit key % kRing: that bucket holds a net
  uint32_t room_ = 0;     // no bucket has less room left than this
  std::array<std::unique_ptr<int[]>, kRing> buckets_;
  std::array<uint32_t, kRing> sizes_{};
  std::array<uint32_t, kRing> capacities_{};
  std::vector<uint64_t> far_; // min-heap of key << 32 | net
};

} // namespace ploxen

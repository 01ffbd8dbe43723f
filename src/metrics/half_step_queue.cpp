#include "metrics/half_step_queue.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace ploxen {

void HalfStepQueue::clear() {
  for (uint64_t bits = occupied_; bits != 0; bits &= bits - 1)
    sizes_[std::countr_zero(bits)] = 0;
  occupied_ = 0;
  far_.clear();
  current_ = 0;
}

// Every bucket gets room for at least twice `adds`, and at least doubles where it grows, so
// the bound falls short seldom.
void HalfStepQueue::grow(uint32_t adds) {
  room_ = UINT32_MAX;
  for (uint32_t slot = 0; slot < kRing; ++slot) {
    if (capacities_[slot] - sizes_[slot] < 2 * adds) {
      const uint32_t capacity = std::max({2 * capacities_[slot], sizes_[slot] + 2 * adds, 16u});
      auto bucket = std::make_unique<int[]>(capacity);
      std::copy(buckets_[slot].get(), buckets_[slot].get() + sizes_[slot], bucket.get());
      buckets_[slot] = std::move(bucket);
      capacities_[slot] = capacity;
    }
    room_ = std::min(room_, capacities_[slot] - sizes_[slot]);
  }
}

void HalfStepQueue::add_far(uint32_t key, int net) {
  far_.push_back(uint64_t{key} << 32 | static_cast<uint32_t>(net));
  std::push_heap(far_.begin(), far_.end(), std::greater<>());
}

// Far offers that the ring now covers join their buckets.
void HalfStepQueue::pull_from_far() {
  while (!far_.empty() && static_cast<uint32_t>(far_.front() >> 32) - current_ < kRing) {
    const uint64_t offer = far_.front();
    std::pop_heap(far_.begin(), far_.end(), std::greater<>());
    far_.pop_back();
    reserve(1);
    add(static_cast<uint32_t>(offer >> 32), static_cast<int>(offer & 0xffffffffu));
  }
}

bool HalfStepQueue::take_next(uint32_t& key, std::span<const int>& nets) {
  uint64_t next = UINT64_MAX;
  if (occupied_ != 0)
    next = current_ + std::countr_zero(std::rotr(occupied_, static_cast<int>(current_ % kRing)));
  // Every move of the ring pulls in the far offers it reaches, so these lie beyond all of the
  // ring and come next only when it is empty.
  if (!far_.empty())
    next = std::min(next, far_.front() >> 32);
  if (next == UINT64_MAX)
    return false;
  current_ = static_cast<uint32_t>(next);
  pull_from_far();
  key = current_;
  const uint32_t slot = current_ % kRing;
  // No add reaches this bucket before the next call: new keys lie above it and within the ring.
  nets = {buckets_[slot].get(), sizes_[slot]};
  sizes_[slot] = 0;
  occupied_ &= ~(uint64_t{1} << slot);
  return true;
}

} // namespace ploxen

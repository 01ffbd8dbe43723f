#include "metrics/half_step_queue.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace ploxen {

void HalfStepQueue::clear() {
  for (uint64_t bits = occupied_; bits != 0; bits &= bits - 1)
    ring_[std::countr_zero(bits)].clear();
  occupied_ = 0;
  far_.clear();
  current_ = 0;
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
    add(static_cast<uint32_t>(offer >> 32), static_cast<int>(offer & 0xffffffffu));
  }
}

bool HalfStepQueue::take_next(uint32_t& key, std::vector<int>& nets) {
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
  std::vector<int>& bucket = ring_[current_ % kRing];
  nets.swap(bucket);
  bucket.clear();
  occupied_ &= ~(uint64_t{1} << (current_ % kRing));
  return true;
}

} // namespace ploxen

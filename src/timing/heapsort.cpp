// Sorting blocks by decreasing criticality. Seed selection depends on the exact order among
// equal values, so this is the heap with its fixed rules for ties, kept in place in the index
// array itself: heap position i lives at index[i - 1], and each extracted element goes to the
// slot the shrinking heap has just given up.
#include <utility>

#include "timing/timing_analysis.h"

namespace ploxen {

namespace {

class InPlaceHeap {
public:
  InPlaceHeap(std::span<int> slots, std::span<const float> value) : slots_(slots), value_(value) {}

  int& at(size_t position) { return slots_[position - 1]; }
  float value_at(size_t position) { return value_[at(position)]; }

  // Strict comparison: an equal parent stays above its new child.
  void sift_up(size_t position) {
    while (position > 1 && value_at(position / 2) > value_at(position)) {
      std::swap(at(position / 2), at(position));
      position /= 2;
    }
  }

  // Ties take the left child, and an equal child still sinks the parent.
  void sift_down(size_t size) {
    size_t position = 1;
    for (;;) {
      size_t child = 2 * position;
      if (child > size)
        return;
      if (child + 1 <= size && value_at(child) > value_at(child + 1))
        ++child;
      if (!(value_at(child) <= value_at(position)))
        return;
      std::swap(at(child), at(position));
      position = child;
    }
  }

private:
  std::span<int> slots_;
  std::span<const float> value_;
};

} // namespace

void heapsort(std::span<int> index, std::span<const float> value) {
  const size_t n = index.size();
  if (n == 0)
    return;
  InPlaceHeap heap(index, value);
  for (size_t i = 1; i <= n; ++i) {
    heap.at(i) = static_cast<int>(i - 1);
    heap.sift_up(i);
  }
  // The root holds a smallest value, so the smallest values end up at the back.
  for (size_t size = n; size >= 1; --size) {
    const int smallest = heap.at(1);
    heap.at(1) = heap.at(size);
    heap.sift_down(size - 1);
    heap.at(size) = smallest;
  }
}

} // namespace ploxen

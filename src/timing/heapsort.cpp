// Sorting blocks by decreasing criticality. Seed selection depends on the exact order among
// equal values, so this is the heap with its fixed rules for ties: 1-based positions, built by
// insertion (a child rises only past a strictly larger parent), and emptied by taking the root,
// moving the last element to the top and sifting it down (towards the smaller child, the left one
// on a tie, past every child that is no larger), each taken element going to the back.
//
// Sifting is done bottom-up: the hole left at the root is first moved down the path of smaller
// children to a leaf, and the element then climbs back from there past every parent on that path
// that is larger. Along that path values never decrease, so it stops exactly where sifting down
// would have stopped, but it needs one comparison per level instead of two and no guessing when
// to stop. That holds for any values that compare in order; an array with a value that is not a
// number is sorted rule by rule instead.
#include <cmath>
#include <utility>

#include "timing/heapsort.h"

namespace ploxen {

namespace {

// Rule by rule, in place in the index array: heap position i lives at index[i - 1].
class LiteralHeap {
public:
  LiteralHeap(std::span<int> slots, std::span<const float> value) : slots_(slots), value_(value) {}

  int& at(size_t position) { return slots_[position - 1]; }
  float value_at(size_t position) { return value_[at(position)]; }

  void sift_up(size_t position) {
    while (position > 1 && value_at(position / 2) > value_at(position)) {
      std::swap(at(position / 2), at(position));
      position /= 2;
    }
  }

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

  void sort() {
    const size_t n = slots_.size();
    for (size_t i = 1; i <= n; ++i) {
      at(i) = static_cast<int>(i - 1);
      sift_up(i);
    }
    for (size_t size = n; size >= 1; --size) {
      const int smallest = at(1);
      at(1) = at(size);
      sift_down(size - 1);
      at(size) = smallest;
    }
  }

private:
  std::span<int> slots_;
  std::span<const float> value_;
};

using Entry = std::pair<float, int>; // value, element

void build(std::span<const float> value, std::vector<Entry>& heap) {
  const size_t n = value.size();
  heap.resize(n + 1);
  for (size_t i = 1; i <= n; ++i) {
    const Entry rising{value[i - 1], static_cast<int>(i - 1)};
    size_t position = i;
    while (position > 1 && heap[position / 2].first > rising.first) {
      heap[position] = heap[position / 2];
      position /= 2;
    }
    heap[position] = rising;
  }
}

// Places `last` into the heap [1, size] whose root is a hole.
void refill_root(std::vector<Entry>& heap, size_t size, Entry last) {
  Entry* h = heap.data();
  size_t hole = 1;
  for (size_t child = 2; child <= size; child = 2 * hole) {
    child += child + 1 <= size && h[child].first > h[child + 1].first;
    h[hole] = h[child];
    hole = child;
  }
  while (hole > 1 && h[hole / 2].first > last.first) {
    h[hole] = h[hole / 2];
    hole /= 2;
  }
  h[hole] = last;
}

} // namespace

void heapsort(std::span<int> index, std::span<const float> value,
              std::vector<std::pair<float, int>>& workspace) {
  const size_t n = index.size();
  if (n == 0)
    return;
  for (size_t i = 0; i < n; ++i) {
    if (std::isnan(value[i])) {
      LiteralHeap(index, value.first(n)).sort();
      return;
    }
  }
  build(value.first(n), workspace);
  // The root holds a smallest value, so the smallest values end up at the back.
  for (size_t size = n; size >= 1; --size) {
    const int smallest = workspace[1].second;
    refill_root(workspace, size - 1, workspace[size]);
    index[size - 1] = smallest;
  }
}

void heapsort(std::span<int> index, std::span<const float> value) {
  std::vector<std::pair<float, int>> workspace;
  heapsort(index, value, workspace);
}

} // namespace ploxen

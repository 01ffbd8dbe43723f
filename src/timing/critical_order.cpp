// The blocks by decreasing criticality, read only by seed selection, which takes the first
// unclustered block from where it last stopped. Sorting is put off until seed selection asks
// after an analysis, and even then only as much of the order is settled as the scan reads.
//
// The heap orders equal values by its own rules, but a value that occurs once in the whole array
// has its place fixed by the values alone: the heap sort is a sort. So the first places are
// settled from the largest few values as long as each of them is strictly larger than the next;
// at the first tie, or when the scan goes further, the whole heap sort is done.
#include <algorithm>
#include <functional>
#include <utility>

#include "netlist/cluster_map.h"
#include "timing/criticalities.h"
#include "timing/heapsort.h"

namespace ploxen {

namespace {

// Places settled by value alone are looked for a few at a time, more each time the scan goes on.
constexpr size_t kFirstPlaces = 32;

} // namespace

bool Criticalities::settle_critical_order(size_t place) {
  compute_block_criticalities();
  if (place < order_.known)
    return true;
  const size_t n = order_.index.size();
  if (place >= n)
    return false;
  if (!order_.sorted && settle_places_by_value(std::max(kFirstPlaces, 2 * place + 2)) > place)
    return true;
  sort_whole_order();
  return place < order_.known;
}

void Criticalities::sort_whole_order() {
  if (order_.sorted)
    return;
  compute_block_criticalities();
  heapsort(order_.index, criticality_, order_.heap);
  order_.sorted = true;
  order_.known = order_.index.size();
}

// Settles the first places whose values are unique, among the largest `wanted`; returns how many
// places are settled.
size_t Criticalities::settle_places_by_value(size_t wanted) {
  const size_t n = criticality_.size();
  if (wanted + 1 >= n)
    return order_.known;
  // The wanted + 1 largest values, held as a heap with the smallest on top.
  std::vector<std::pair<float, int>>& largest = order_.largest;
  largest.clear();
  const auto greater = std::greater<std::pair<float, int>>();
  for (size_t b = 0; b < n; ++b) {
    const float value = criticality_[b];
    if (largest.size() <= wanted) {
      largest.emplace_back(value, static_cast<int>(b));
      std::push_heap(largest.begin(), largest.end(), greater);
    } else if (value > largest.front().first) {
      std::pop_heap(largest.begin(), largest.end(), greater);
      largest.back() = {value, static_cast<int>(b)};
      std::push_heap(largest.begin(), largest.end(), greater);
    }
  }
  std::sort(largest.begin(), largest.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  size_t settled = 0;
  while (settled < wanted && largest[settled].first > largest[settled + 1].first) {
    order_.index[settled] = largest[settled].second;
    ++settled;
  }
  order_.known = std::max(order_.known, settled);
  return order_.known;
}

std::span<const int> Criticalities::blocks_by_criticality() {
  sort_whole_order();
  return order_.index;
}

// Successive calls between two analyses hand out successive blocks of the sorted order.
int Criticalities::most_critical_unclustered_block(std::span<const int> cluster_of_block) {
  for (size_t i = next_seed_place_; settle_critical_order(i); ++i) {
    const int b = order_.index[i];
    if (cluster_of_block[b] == UNCLUSTERED) {
      next_seed_place_ = static_cast<int>(i) + 1;
      return b;
    }
  }
  return -1;
}

} // namespace ploxen

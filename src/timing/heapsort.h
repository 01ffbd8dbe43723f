// The sort behind the order by criticality.
#pragma once

#include <span>
#include <utility>
#include <vector>

namespace ploxen {

// Fills `index` with 0..n-1 (n = index.size()) ordered by non-increasing `value`, with the heap's
// order among ties. The second form keeps its working heap in `workspace`.
void heapsort(std::span<int> index, std::span<const float> value);
void heapsort(std::span<int> index, std::span<const float> value,
              std::vector<std::pair<float, int>>& workspace);

} // namespace ploxen

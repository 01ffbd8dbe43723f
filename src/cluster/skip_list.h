// Positions 0 .. size-1 of a fixed list, some of them dropped for good, with the nearest live
// position in one direction found in amortized near-constant time: a union-find over the
// positions in which a dropped one points at its neighbour, with the paths compressed.
#pragma once

#include <vector>

namespace ploxen {

// Forward: `find` gives the first live position at or after the one asked (`size` when none);
// backward: the last live position at or before it (-1 when none).
template <bool Forward> class SkipList {
public:
  void reset(int size) {
    parent_.resize(static_cast<size_t>(size) + 1);
    for (size_t node = 0; node < parent_.size(); ++node)
      parent_[node] = static_cast<int>(node);
  }

  void drop(int position) {
    const int node = node_of(position);
    if (parent_[node] == node)
      parent_[node] = Forward ? node + 1 : node - 1;
  }

  int find(int position) const {
    int root = node_of(position);
    while (parent_[root] != root)
      root = parent_[root];
    for (int node = node_of(position); node != root;) {
      const int next = parent_[node];
      parent_[node] = root;
      node = next;
    }
    return Forward ? root : root - 1;
  }

private:
  // The sentinel that ends every search is node `size` forward and node 0 backward.
  static int node_of(int position) { return Forward ? position : position + 1; }

  mutable std::vector<int> parent_;
};

} // namespace ploxen

// The finished clusters: members of each cluster in increasing block index.
#pragma once

#include <span>
#include <vector>

namespace ploxen {

// What a block's cluster number (`cluster_of_block`) holds when it is no cluster's index.
constexpr int UNCLUSTERED = -1; // a logic block not (yet) in a cluster
constexpr int PAD_CLUSTER = -2; // a pad, which is never clustered

struct ClusterMap {
  int num_clusters = 0;
  int cluster_size = 0;
  std::vector<int> contents;  // num_clusters rows of cluster_size entries
  std::vector<int> occupancy; // blocks in each cluster

  std::span<const int> members(int cluster) const {
    return {contents.data() + static_cast<size_t>(cluster) * cluster_size,
            static_cast<size_t>(occupancy[cluster])};
  }
};

} // namespace ploxen

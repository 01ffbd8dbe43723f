// The unclustered blocks of each external-input count ranked by their density score, for the
// power-driven seed choice.
#pragma once

#include <cstdint>
#include <vector>

#include "cluster/cluster_state.h"
#include "cluster/ranked_heap.h"
#include "netlist/netlist.h"

namespace ploxen {

// Switching activity of a block's output and LUT inputs; a net of at most 3 pins that no
// cluster has entered yet counts triple. Summed in double, compared in single precision.
float density_score(const Netlist& netlist, int block);

class DensityIndex {
public:
  bool built() const { return !heaps_.empty(); }
  void build(const Netlist& netlist, const ClusterState& state);
  // A net's `clusters_spanned` has left 0: the scores of the blocks on a small net change.
  void net_entered_first_cluster(const Netlist& netlist, const ClusterState& state, int net);
  // The unclustered block of highest score (at least 0) with `ext_inputs` external inputs, ties
  // to the lowest index; OPEN if none. Meant for seed choice, when no block is held tentatively:
  // clustered blocks met on the way are dropped for good.
  int best(const ClusterState& state, int ext_inputs);

private:
  void rank(const Netlist& netlist, const ClusterState& state, int block, bool ordered);

  std::vector<RankedHeap<float>> heaps_; // per external-input count
  std::vector<uint32_t> stamp_;
};

} // namespace ploxen

// The unclustered blocks of each external-input count ranked by their density score, for the
// power-driven seed choice.
#pragma once

#include <cstdint>
#include <vector>

#include "cluster/cluster_state.h"
#include "netlist/netlist.h"

namespace ploxen {

// Switching activity of a block's output and LUT inputs; a net of at most 3 pins that no
// cluster has entered yet counts triple. Summed in double, compared in single precision.
float density_score(const Netlist& netlist, const ClusterState& state, int block);

class DensityIndex {
public:
  bool built() const { return !buckets_.empty(); }
  void build(const Netlist& netlist, const ClusterState& state);
  // A net's `clusters_spanned` has left 0: the scores of the blocks on a small net change.
  void net_entered_first_cluster(const Netlist& netlist, const ClusterState& state, int net);
  // The unclustered block of highest score (at least 0) with `ext_inputs` external inputs, ties
  // to the lowest index; OPEN if none. Meant for seed choice, when no block is held tentatively:
  // clustered blocks met on the way are dropped for good.
  int best(const ClusterState& state, int ext_inputs);

private:
  // A block's rank as one integer: the score's bits above (a score of at least 0 orders as its
  // bits do), the complemented block index below, so that the larger key wins and ties go to
  // the lower index. An entry is live while its score is still the block's.
  using Key = uint64_t;
  static constexpr uint32_t NO_SCORE = 0xFFFFFFFFu; // not ranked: a score below 0 or NaN

  // The blocks ranked at build time, best first, are met by a cursor; those whose score changed
  // later go into a heap, which stays small.
  struct Bucket {
    std::vector<Key> ranked;
    size_t next = 0;
    std::vector<Key> changed;
  };

  void rank(const Netlist& netlist, const ClusterState& state, int block);
  bool live(const ClusterState& state, Key key) const;
  Key top_live(const ClusterState& state, Bucket& bucket);

  std::vector<Bucket> buckets_; // per external-input count
  std::vector<uint32_t> score_bits_;
};

} // namespace ploxen

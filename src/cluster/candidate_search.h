// Choosing blocks: the seed of each cluster and the next block to add.
//
// The searches are behind an interface because their literal form rescans every marked block at
// every step; the product uses an indexed form (IndexedCandidateSearch) that answers the same
// questions with the same tie-breaking, and the tests hold the literal form against it. A search
// listens to the clustering state (ClusterEvents), which reports every change that can move an
// answer.
#pragma once

#include <climits>

#include "cluster/cluster_events.h"
#include "cluster/cluster_state.h"

namespace ploxen {

class CandidateSearch : public ClusterEvents {
public:
  // Nets with more unclustered sinks than this may be entered lazily (see cluster_state.h).
  virtual int high_fanout_threshold() const { return INT_MAX; }

  // The unclustered block of highest `gain` that fits by inputs and clocks (filling); among equal
  // values the earliest marked one, or the lowest index once at least half of all blocks are
  // marked (then unmarked blocks take part at their `gain`). -1 if none.
  virtual int get_highest_gain_block(const ClusterState& state, int inputs_left,
                                     int clocks_left) = 0;
  // The same by `hillgain`, fitting by clocks alone (hill climbing).
  virtual int get_highest_hillgain_block(const ClusterState& state, int clocks_left) = 0;
  // The highest-indexed unclustered block with `ext_inputs` external inputs that fits by clocks.
  // `keep_lists` asks the search to leave its lists as they are (hill climbing's probing).
  virtual int get_block_by_num_ext_inputs(const ClusterState& state, int ext_inputs,
                                          int clocks_left, bool keep_lists) = 0;
  // Among the unclustered blocks with the most external inputs (at most `inputs_left`) that fit
  // by clocks, the one of highest density score, ties to the lowest index. -1 if none.
  virtual int get_highest_density_unclustered_block(const ClusterState& state, int inputs_left,
                                                    int clocks_left) = 0;
};

// The fitting unclustered block with the most external inputs, at most `inputs_left`.
int get_free_block_with_most_ext_inputs(CandidateSearch& search, const ClusterState& state,
                                        int inputs_left, int clocks_left);

// The next block for the cluster under construction, or -1 when the cluster is to close.
int get_lut_for_cluster(CandidateSearch& search, const ClusterState& state, int inputs_left,
                        int clocks_left, int cluster_size, int blocks_in_cluster,
                        bool allow_unrelated_clustering);

} // namespace ploxen

// Choosing blocks: the seed of each cluster and the next block to add.
//
// The searches are behind an interface because their literal form rescans every attracted block
// at every step; the product uses an indexed form (IndexedCandidateSearch) that answers the same
// questions with the same tie-breaking, and the tests hold the literal form against it. The
// clustering reports every change that can move an answer through the notifications below; a
// search that keeps no index of its own needs none of them, so they do nothing unless overridden.
#pragma once

#include <climits>

#include "cluster/cluster_state.h"
#include "cluster/feasibility.h"

namespace ploxen {

class CandidateSearch {
public:
  virtual ~CandidateSearch() = default;

  // The clustering state has been initialised; no block is clustered yet.
  virtual void start(const ClusterState& /*state*/) {}

  // A block has just entered `marked_blocks`, attracted by `net` entering the cluster (its first
  // partial values are set).
  virtual void block_marked(const ClusterState& /*state*/, int /*block*/, int /*net*/) {}
  // A lazy sink of the lazy net has been written out (its values, `mark_order` and `gain` set).
  virtual void block_materialized(const ClusterState& /*state*/, int /*block*/, int /*net*/) {}
  // `state.lazy` names a net just entered lazily; its lazy sinks take part in the searches.
  virtual void net_entered_lazily(const ClusterState& /*state*/) {}
  // Nets with more unclustered sinks than this may be entered lazily (see attraction.h).
  virtual int high_fanout_threshold() const { return INT_MAX; }
  // One more net of a marked block has entered the cluster (its partial values are updated).
  virtual void block_attracted_again(const ClusterState& /*state*/, int /*block*/, int /*net*/) {}
  // Connection or timing attraction of a marked block has changed.
  virtual void partials_changed(const ClusterState& /*state*/, int /*block*/) {}
  // `lengthgain` of every marked block has been rebuilt.
  virtual void all_partials_changed(const ClusterState& /*state*/) {}
  // The last step of every addition: brings `gain` of the marked blocks up to date.
  virtual void recompute_gains(ClusterState& state) = 0;

  // `cluster_of_block` of the block has been set. A tentative addition (hill climbing) may be
  // taken back before the cluster closes.
  virtual void block_clustered(const ClusterState& /*state*/, int /*block*/, bool /*tentative*/) {}
  // The cluster's final members are `cluster_members`; it is about to be reset.
  virtual void cluster_closed(const ClusterState& /*state*/) {}
  // The state of the closed cluster has just been reset.
  virtual void cluster_reset(const ClusterState& /*state*/) {}
  // `clusters_spanned` of the net has gone from 0 to 1.
  virtual void net_entered_first_cluster(const ClusterState& /*state*/, int /*net*/) {}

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

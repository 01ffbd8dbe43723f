// What the clustering state reports as it changes, to whoever keeps an index over it (the
// candidate search). Every report comes from one of ClusterState's mutators, right after the
// change it describes, so no caller has to remember which one a change needs. A listener that
// keeps no index needs none of them: they do nothing unless overridden.
#pragma once

#include <span>

namespace ploxen {

class ClusterState;

class ClusterEvents {
public:
  virtual ~ClusterEvents() = default;

  // The state has been initialised; no block is clustered yet.
  virtual void start(const ClusterState& /*state*/) {}

  // A block has just been marked, attracted by `net` entering the cluster (its first partial
  // values are set).
  virtual void block_marked(const ClusterState& /*state*/, int /*block*/, int /*net*/) {}
  // A lazy sink of the lazy net has been materialized (its values, `mark_order` and `gain` set).
  virtual void block_materialized(const ClusterState& /*state*/, int /*block*/, int /*net*/) {}
  // `state.lazy()` names a net just entered lazily; its lazy sinks take part in the searches.
  virtual void net_entered_lazily(const ClusterState& /*state*/) {}
  // One more net of a marked block has entered the cluster (its partial values are updated).
  virtual void block_attracted_again(const ClusterState& /*state*/, int /*block*/, int /*net*/) {}
  // Connection or timing attraction of a marked block has changed.
  virtual void partials_changed(const ClusterState& /*state*/, int /*block*/) {}
  // `lengthgain` of every marked block has been cleared, to be raised again from a new analysis.
  virtual void all_partials_changed(const ClusterState& /*state*/) {}

  // The last step of every addition: the blocks whose `gain` the state is to recompute from
  // their partial values (every marked block, or only those whose values changed since).
  virtual std::span<const int> gains_to_recompute(const ClusterState& state) = 0;
  // `gain` of those blocks has been recomputed.
  virtual void gains_recomputed(const ClusterState& /*state*/, std::span<const int> /*blocks*/) {}

  // `cluster_of_block` of the block has been set. A tentative addition (hill climbing) may be
  // taken back before the cluster closes.
  virtual void block_clustered(const ClusterState& /*state*/, int /*block*/, bool /*tentative*/) {}
  // The cluster's final members are `cluster_members`; it is about to be reset.
  virtual void cluster_closed(const ClusterState& /*state*/) {}
  // The state of the closed cluster has just been reset.
  virtual void cluster_reset(const ClusterState& /*state*/) {}
  // `clusters_spanned` of the net has gone from 0 to 1.
  virtual void net_entered_first_cluster(const ClusterState& /*state*/, int /*net*/) {}
};

} // namespace ploxen

// The candidate searches in indexed form: every answer is the one the literal scans give, with
// their tie-breaking, but found from ranked heaps that change only where attraction changed.
//
// The literal scan returns the first block in scan order of highest value among those that pass
// the fit test. Here the blocks are kept in heaps ranked by (value, scan position), split by the
// inputs a block needs (so that no block over the input limit is ever looked at) and by its clock
// net (so that with no clock left only the blocks on the cluster's clocks are). `gain` is
// recomputed only for blocks whose partial values changed since the last addition, which gives
// the same values since it is a function of them alone.
//
// The lazy sinks of a net entered lazily (cluster_state.h) share one `gain`, and their `hillgain`
// depends only on their external inputs, so they are kept per net in groups by external inputs
// in pin order (the order of first attraction) and in block order (the full scan's); the best of
// them is the first candidate of the fitting groups. In the full scan the unattracted blocks,
// all of `gain` 0, are found the same way in block order.
#pragma once

#include <memory>
#include <unordered_map>

#include <cstdint>
#include <vector>

#include "cluster/candidate_search.h"
#include "cluster/density_index.h"
#include "cluster/ordered_groups.h"
#include "cluster/ranked_heap.h"
#include "cluster/unclustered_lists.h"
#include "netlist/netlist.h"

namespace ploxen {

class IndexedCandidateSearch final : public CandidateSearch {
public:
  // Nets with more than `high_fanout_threshold` unclustered sinks may be entered lazily.
  IndexedCandidateSearch(const Netlist& netlist, const ClockNets& is_clock,
                         int high_fanout_threshold = 64);

  void start(const ClusterState& state) override;
  void block_marked(const ClusterState& state, int block, int net) override;
  void block_attracted_again(const ClusterState& state, int block, int net) override;
  void block_materialized(const ClusterState& state, int block, int net) override;
  int high_fanout_threshold() const override { return high_fanout_threshold_; }
  void partials_changed(const ClusterState& state, int block) override;
  void all_partials_changed(const ClusterState& state) override;
  std::span<const int> gains_to_recompute(const ClusterState& state) override;
  void gains_recomputed(const ClusterState& state, std::span<const int> blocks) override;
  void block_clustered(const ClusterState& state, int block, bool tentative) override;
  void cluster_closed(const ClusterState& state) override;
  void cluster_reset(const ClusterState& state) override;
  void net_entered_first_cluster(const ClusterState& state, int net) override;

  int get_highest_gain_block(const ClusterState& state, int inputs_left, int clocks_left) override;
  int get_highest_hillgain_block(const ClusterState& state, int clocks_left) override;
  int get_block_by_num_ext_inputs(const ClusterState& state, int ext_inputs, int clocks_left,
                                  bool keep_lists) override;
  int get_highest_density_unclustered_block(const ClusterState& state, int inputs_left,
                                            int clocks_left) override;

private:
  // Whether the scan runs over the whole block array rather than over the marked blocks.
  static bool full_scan(const ClusterState& state) {
    return state.num_marked_blocks() >= state.num_blocks() / 2;
  }
  void note_dirty(int block);

  void rank_by_gain(const ClusterState& state, int block, bool ordered);
  void rebuild_gain_ranking(const ClusterState& state);
  int best_by_gain(const ClusterState& state, int inputs_left, int clocks_left);

  void rank_by_hillgain(const ClusterState& state, int block, bool ordered);
  void rebuild_hillgain_ranking(const ClusterState& state, bool full);
  int best_by_hillgain(const ClusterState& state, int clocks_left);

  // The sink groups of a net, built when the net is first entered lazily.
  struct NetSinks {
    ClockedGroups by_pin;
    ClockedGroups by_index;
    bool by_index_built = false;
  };
  NetSinks& lazy_sinks(const ClusterState& state, bool by_index);
  // Best lazy sink with at most `max_ext_inputs` external inputs; by_value: the first group
  // with a candidate wins (fewer inputs rank higher), else the lowest key over all groups.
  std::pair<long long, int> best_lazy(const ClusterState& state, int max_ext_inputs,
                                      int clocks_left, bool full, bool first_group_wins);
  // Lowest-indexed unattracted block that fits, for the full scan.
  int best_unattracted(const ClusterState& state, int inputs_left, int clocks_left);

  int literal_density_search(const ClusterState& state, int ext_inputs, int clocks_left) const;

  // Best entry over the given buckets among the blocks whose clock fits.
  template <class Value, class Valid>
  const RankedEntry<Value>* best_fitting(ClassedHeaps<Value>& heaps, const ClusterState& state,
                                         int last_bucket, int clocks_left, Valid&& valid);

  const Netlist& netlist_;
  const ClockNets& is_clock_;
  int lut_size_ = 0;

  std::vector<int> clock_of_; // clock net of every logic block, OPEN for none
  int high_fanout_threshold_;
  // What the searches keep of a block, side by side: a ranking reads most of it at once.
  struct BlockRank {
    int clock_net = OPEN; // repeats `clock_of_`, beside what a ranking reads anyway
    // Inputs the block would add to the cluster (see new_inputs_needed), kept up to date for the
    // marked blocks as their nets enter; `base_inputs_needed` is the value before any does. At
    // most a LUT's pins, so a byte holds them.
    int8_t inputs_needed = 0;
    int8_t base_inputs_needed = 0;
    uint8_t dirty = 0; // partial values changed since `gain` was last computed
  };
  std::vector<BlockRank> ranks_;
  std::vector<int> dirty_blocks_;

  ClassedHeaps<float> by_gain_; // bucket: inputs needed + 1
  bool gain_full_scan_ = false;

  ClassedHeaps<int> by_hillgain_; // built when hill climbing first asks in a cluster
  bool hill_ranked_ = false;
  bool hill_full_scan_ = false;

  // Per net entered lazily at some time: few of the nets, so kept apart from the others.
  std::unordered_map<int, std::unique_ptr<NetSinks>> net_sinks_;
  ClockedGroups unattracted_; // every logic block, by index
  bool unattracted_built_ = false;
  uint32_t cluster_epoch_ = 0;
  int current_cluster_ = OPEN;

  UnclusteredLists lists_;
  DensityIndex density_;
};

} // namespace ploxen

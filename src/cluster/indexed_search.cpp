#include "cluster/indexed_search.h"

#include <algorithm>

#include "cluster/clock_fit.h"

namespace ploxen {

namespace {

// Best-value searches start here and accept only strictly better values.
constexpr float GAIN_SEARCH_START = -9999.0f;
constexpr int HILLGAIN_SEARCH_START = -9999;

} // namespace

IndexedCandidateSearch::IndexedCandidateSearch(const Netlist& netlist, const ClockNets& is_clock,
                                               int high_fanout_threshold)
    : netlist_(netlist), is_clock_(is_clock), high_fanout_threshold_(high_fanout_threshold) {}

void IndexedCandidateSearch::start(const ClusterState& state) {
  lut_size_ = state.lut_size();
  int num_blocks = state.num_blocks();
  net_sinks_.clear();
  unattracted_built_ = false;
  cluster_epoch_ = 1; // 0 would match the cursors never set
  current_cluster_ = OPEN;
  ranks_.assign(num_blocks, {});
  for (int b = state.first_clusterable_block(); b < num_blocks; ++b) {
    ranks_[b].base_inputs_needed =
        static_cast<int8_t>(new_inputs_needed(netlist_, state, b, is_clock_));
  }
  dirty_blocks_.clear();
  clock_of_.assign(num_blocks, OPEN);
  for (int b = state.first_clusterable_block(); b < num_blocks; ++b) {
    clock_of_[b] = netlist_.clock_net(b);
    ranks_[b].clock_net = clock_of_[b];
  }
  by_gain_.init(lut_size_ + 2, netlist_.num_nets(), clock_of_);
  gain_full_scan_ = false;
  by_hillgain_.init(1, netlist_.num_nets(), clock_of_);
  hill_ranked_ = false;
  hill_full_scan_ = false;
  lists_.build(netlist_, state);
}

void IndexedCandidateSearch::note_dirty(int block) {
  if (ranks_[block].dirty)
    return;
  ranks_[block].dirty = 1;
  dirty_blocks_.push_back(block);
}

// Each net of a block that enters the cluster attracts the block exactly once, and only a net
// that is not a clock (never a LUT input) changes the inputs the block needs: by one, whether it
// is one of the block's inputs or its output. An unmarked unclustered block has none of its nets
// in the cluster, so it needs its base count.
void IndexedCandidateSearch::block_marked(const ClusterState& state, int block, int net) {
  ranks_[block].inputs_needed =
      static_cast<int8_t>(ranks_[block].base_inputs_needed - (is_clock_[net] ? 0 : 1));
  note_dirty(block);
  if (hill_ranked_)
    rank_by_hillgain(state, block, true);
}

void IndexedCandidateSearch::block_attracted_again(const ClusterState& state, int block, int net) {
  if (!is_clock_[net])
    --ranks_[block].inputs_needed;
  note_dirty(block);
  if (hill_ranked_)
    rank_by_hillgain(state, block, true);
}

// Written out with the values it held as a lazy sink: the lazy net is its only net inside.
void IndexedCandidateSearch::block_materialized(const ClusterState& state, int block, int net) {
  ranks_[block].inputs_needed =
      static_cast<int8_t>(ranks_[block].base_inputs_needed - (is_clock_[net] ? 0 : 1));
  note_dirty(block);
  rank_by_gain(state, block, true);
  if (hill_ranked_)
    rank_by_hillgain(state, block, true);
}

void IndexedCandidateSearch::partials_changed(const ClusterState& state, int block) {
  note_dirty(block);
  if (hill_ranked_)
    rank_by_hillgain(state, block, true);
}

void IndexedCandidateSearch::all_partials_changed(const ClusterState& state) {
  for (int block : state.marked_blocks())
    note_dirty(block);
}

std::span<const int> IndexedCandidateSearch::gains_to_recompute(const ClusterState&) {
  return dirty_blocks_;
}

void IndexedCandidateSearch::gains_recomputed(const ClusterState& state,
                                              std::span<const int> blocks) {
  for (int block : blocks) {
    ranks_[block].dirty = 0;
    if (state.is_unclustered(block))
      rank_by_gain(state, block, true);
  }
  dirty_blocks_.clear();
}

void IndexedCandidateSearch::block_clustered(const ClusterState& state, int block, bool tentative) {
  // Its entries are dropped as they reach the top: a clustered block is no candidate.
  current_cluster_ = state.cluster_of_block(block);
  if (!tentative)
    lists_.retire(block);
}

void IndexedCandidateSearch::cluster_closed(const ClusterState& state) {
  for (int m = 0; m < state.num_cluster_members(); ++m)
    lists_.retire(state.cluster_members()[m]);
}

void IndexedCandidateSearch::cluster_reset(const ClusterState&) {
  ++cluster_epoch_;
  // Blocks that hill climbing changed keep stale `gain` values until the reset clears them.
  for (int block : dirty_blocks_)
    ranks_[block].dirty = 0;
  dirty_blocks_.clear();
  by_gain_.clear();
  gain_full_scan_ = false;
  by_hillgain_.clear();
  hill_ranked_ = false;
  hill_full_scan_ = false;
}

void IndexedCandidateSearch::net_entered_first_cluster(const ClusterState& state, int net) {
  if (density_.built())
    density_.net_entered_first_cluster(netlist_, state, net);
}

template <class Value, class Valid>
const RankedEntry<Value>*
IndexedCandidateSearch::best_fitting(ClassedHeaps<Value>& heaps, const ClusterState& state,
                                     int last_bucket, int clocks_left, Valid&& valid) {
  // When the cluster uses every clock of the ranked blocks, the clock limit leaves none out; the
  // heaps split by clock are then not needed.
  auto in_use = [&](int clock_net) { return clock_net_in_use(state, clock_net); };
  if (clocks_left == 0 && heaps.every_clock(in_use))
    clocks_left = 1;
  const RankedEntry<Value>* best = nullptr;
  visit_fitting_clock_groups(
      state, clocks_left, [&] { best = heaps.best_of_all(last_bucket, valid); },
      [&] { best = heaps.best_on_clock(last_bucket, OPEN, valid); },
      [&](int clock_net) {
        best = better_entry(best, heaps.best_on_clock(last_bucket, clock_net, valid));
      });
  return best;
}

void IndexedCandidateSearch::rank_by_gain(const ClusterState& state, int block, bool ordered) {
  float gain = state.gain(block);
  if (!(gain > GAIN_SEARCH_START))
    return; // can never win, NaN included
  const BlockRank& rank = ranks_[block];
  int needed = state.is_marked(block) ? rank.inputs_needed : rank.base_inputs_needed;
  long long position = gain_full_scan_ ? block : state.mark_order(block);
  by_gain_.add(needed + 1, {gain, block, position}, rank.clock_net, ordered);
}

void IndexedCandidateSearch::rebuild_gain_ranking(const ClusterState& state) {
  // The full scan ranks by block index; the unattracted blocks that it lets take part are
  // found apart (best_unattracted), as are the lazy sinks.
  by_gain_.clear();
  gain_full_scan_ = true;
  for (int b : state.marked_blocks()) {
    if (state.is_unclustered(b))
      rank_by_gain(state, b, false);
  }
  by_gain_.heapify_all();
}

int IndexedCandidateSearch::best_by_gain(const ClusterState& state, int inputs_left,
                                         int clocks_left) {
  bool full = full_scan(state);
  if (!full && state.num_marked_blocks() == 0)
    return OPEN;
  if (full && !gain_full_scan_)
    rebuild_gain_ranking(state);
  // A block fits by inputs exactly when it needs at most `inputs_left` new ones.
  int last_bucket = std::min(inputs_left, lut_size_) + 1;
  if (last_bucket < 0)
    return OPEN;
  auto live = [&](const RankedEntry<float>& entry) {
    return state.is_unclustered(entry.block) && entry.value == state.gain(entry.block);
  };
  const RankedEntry<float>* best = best_fitting(by_gain_, state, last_bucket, clocks_left, live);
  RankedEntry<float> lazy_entry;
  if (state.lazy().net != OPEN) {
    // A lazy sink needs one input less than it has external ones, unless the net is a clock.
    int max_ext_inputs = inputs_left + (is_clock_[state.lazy().net] ? 0 : 1);
    auto [key, block] = best_lazy(state, max_ext_inputs, clocks_left, full, false);
    if (block != OPEN) {
      long long position = full ? key : attraction_order(state.lazy().entry, int(key));
      lazy_entry = {state.lazy().gain, block, position};
      best = better_entry<float>(best, &lazy_entry);
    }
  }
  RankedEntry<float> unattracted_entry;
  // Unattracted blocks, all of `gain` 0, compete only in the full scan and only when nothing
  // attracted that fits does better.
  if (full && (best == nullptr || !(best->value > 0.0f))) {
    int block = best_unattracted(state, inputs_left, clocks_left);
    if (block != OPEN) {
      unattracted_entry = {0.0f, block, block};
      best = better_entry<float>(best, &unattracted_entry);
    }
  }
  return best == nullptr ? OPEN : best->block;
}

void IndexedCandidateSearch::rank_by_hillgain(const ClusterState& state, int block, bool ordered) {
  int hillgain = state.hillgain(block);
  if (hillgain <= HILLGAIN_SEARCH_START)
    return;
  long long position = hill_full_scan_ ? block : state.mark_order(block);
  by_hillgain_.add(0, {hillgain, block, position}, ranks_[block].clock_net, ordered);
}

void IndexedCandidateSearch::rebuild_hillgain_ranking(const ClusterState& state, bool full) {
  // Only attracted blocks can win on `hillgain`, in either scan.
  by_hillgain_.clear();
  hill_ranked_ = true;
  hill_full_scan_ = full;
  for (int block : state.marked_blocks()) {
    if (state.is_unclustered(block))
      rank_by_hillgain(state, block, false);
  }
  by_hillgain_.heapify_all();
}

int IndexedCandidateSearch::best_by_hillgain(const ClusterState& state, int clocks_left) {
  bool full = full_scan(state);
  if (!full && state.num_marked_blocks() == 0)
    return OPEN;
  if (!hill_ranked_ || hill_full_scan_ != full)
    rebuild_hillgain_ranking(state, full);
  auto live = [&](const RankedEntry<int>& entry) {
    return state.is_unclustered(entry.block) && entry.value == state.hillgain(entry.block);
  };
  const RankedEntry<int>* best = best_fitting(by_hillgain_, state, 0, clocks_left, live);
  RankedEntry<int> lazy_entry;
  if (state.lazy().net != OPEN) {
    auto [key, block] = best_lazy(state, lut_size_, clocks_left, full, true);
    if (block != OPEN) {
      long long position = full ? key : attraction_order(state.lazy().entry, int(key));
      lazy_entry = {1 - state.num_ext_inputs(block), block, position};
      best = better_entry<int>(best, &lazy_entry);
    }
  }
  return best == nullptr ? OPEN : best->block;
}

IndexedCandidateSearch::NetSinks& IndexedCandidateSearch::lazy_sinks(const ClusterState& state,
                                                                     bool by_index) {
  int net = state.lazy().net;
  std::unique_ptr<NetSinks>& sinks = net_sinks_[net];
  bool build_pin = sinks == nullptr;
  if (build_pin)
    sinks = std::make_unique<NetSinks>();
  if (!build_pin && (!by_index || sinks->by_index_built))
    return *sinks;
  std::vector<ClockedGroups::Item> items;
  std::span<const int> pins = netlist_.pins(net);
  for (size_t k = state.net_output_feeds_driving_block_input(net) ? 1 : 0; k < pins.size(); ++k) {
    int u = pins[k];
    if (state.cluster_of_block(u) != PAD_CLUSTER)
      items.push_back({static_cast<long long>(k), u});
  }
  if (build_pin)
    sinks->by_pin.build(items, state, clock_of_);
  if (by_index) {
    for (ClockedGroups::Item& item : items)
      item.key = item.block;
    sinks->by_index.build(items, state, clock_of_);
    sinks->by_index_built = true;
  }
  return *sinks;
}

std::pair<long long, int> IndexedCandidateSearch::best_lazy(const ClusterState& state,
                                                            int max_ext_inputs, int clocks_left,
                                                            bool full, bool first_group_wins) {
  NetSinks& sinks = lazy_sinks(state, full);
  ClockedGroups& groups = full ? sinks.by_index : sinks.by_pin;
  int current = current_cluster_;
  auto judge = [&](int block) {
    if (state.is_unclustered(block))
      return state.is_marked(block) ? Candidacy::not_now : Candidacy::candidate;
    return state.cluster_of_block(block) == current ? Candidacy::not_now : Candidacy::never;
  };
  std::pair<long long, int> best{0, OPEN};
  for (int e = 0; e <= std::min(max_ext_inputs, lut_size_); ++e) {
    auto found = groups.first(state, e, clocks_left, state.lazy().epoch, judge);
    if (found.second == OPEN)
      continue;
    if (first_group_wins)
      return found;
    if (best.second == OPEN || found.first < best.first)
      best = found;
  }
  return best;
}

int IndexedCandidateSearch::best_unattracted(const ClusterState& state, int inputs_left,
                                             int clocks_left) {
  if (!unattracted_built_) {
    std::vector<ClockedGroups::Item> items;
    for (int b = state.first_clusterable_block(); b < state.num_blocks(); ++b)
      items.push_back({b, b});
    unattracted_.build(items, state, clock_of_);
    unattracted_built_ = true;
  }
  int current = current_cluster_;
  auto judge = [&](int block) {
    if (state.is_unclustered(block)) {
      bool attracted = state.is_marked(block) || state.is_lazy(block);
      return attracted ? Candidacy::not_now : Candidacy::candidate;
    }
    return state.cluster_of_block(block) == current ? Candidacy::not_now : Candidacy::never;
  };
  // An unattracted block needs all its external inputs.
  int best = OPEN;
  for (int e = 0; e <= std::min(inputs_left, lut_size_); ++e) {
    int block = unattracted_.first(state, e, clocks_left, cluster_epoch_, judge).second;
    if (block != OPEN && (best == OPEN || block < best))
      best = block;
  }
  return best;
}

int IndexedCandidateSearch::get_highest_gain_block(const ClusterState& state, int inputs_left,
                                                   int clocks_left) {
  return best_by_gain(state, inputs_left, clocks_left);
}

int IndexedCandidateSearch::get_highest_hillgain_block(const ClusterState& state, int clocks_left) {
  return best_by_hillgain(state, clocks_left);
}

int IndexedCandidateSearch::get_block_by_num_ext_inputs(const ClusterState& state, int ext_inputs,
                                                        int clocks_left, bool /*keep_lists*/) {
  // Retired blocks are final members of closed clusters, so skipping them for good changes no
  // answer, whichever search asks.
  return lists_.highest(state, ext_inputs, clocks_left);
}

int IndexedCandidateSearch::literal_density_search(const ClusterState& state, int ext_inputs,
                                                   int clocks_left) const {
  std::span<const int> blocks = lists_.blocks_with(ext_inputs);
  int best = OPEN;
  float best_score = 0.0f;
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
    int b = *it;
    if (!state.is_unclustered(b))
      continue;
    if (!clocks_feasible(netlist_, state, b, 0, clocks_left, is_clock_))
      continue;
    float score = density_score(netlist_, state, b);
    if (score >= best_score) {
      best = b;
      best_score = score;
    }
  }
  return best;
}

int IndexedCandidateSearch::get_highest_density_unclustered_block(const ClusterState& state,
                                                                  int inputs_left,
                                                                  int clocks_left) {
  int first_count = std::min(inputs_left, lut_size_);
  if (clocks_left < 1) {
    // Only with no clock to spare does the clock test reject anything; seeds never get here.
    for (int e = first_count; e >= 0; --e) {
      int block = literal_density_search(state, e, clocks_left);
      if (block != OPEN)
        return block;
    }
    return OPEN;
  }
  if (!density_.built())
    density_.build(netlist_, state);
  for (int e = first_count; e >= 0; --e) {
    int block = density_.best(state, e);
    if (block != OPEN)
      return block;
  }
  return OPEN;
}

} // namespace ploxen

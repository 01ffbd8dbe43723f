// Blocks split into groups, each group in increasing order of a key, answering "the first block
// of this group that is still a candidate" in amortized constant time.
//
// A block that can never be a candidate again (clustered for good) is dropped for good when a
// query meets it; one that is no candidate for now is passed over, and the place after it is
// remembered for the rest of the period (`epoch`) during which it cannot become one again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cluster/cluster_state.h"
#include "cluster/skip_list.h"

namespace ploxen {

enum class Candidacy { candidate, not_now, never };

class OrderedGroups {
public:
  struct Item {
    int group;
    long long key;
    int block;
  };

  void build(std::vector<Item> items, int num_groups);

  int num_groups() const { return static_cast<int>(begin_.size()) - 1; }
  int block_at(int position) const { return blocks_[position]; }
  long long key_at(int position) const { return keys_[position]; }

  // Position of the first candidate of the group, or -1. `epoch` is never 0.
  template <class Judge> int first(int group, uint32_t epoch, Judge&& judge) {
    int end = begin_[group + 1];
    int p = cursor_epoch_[group] == epoch ? cursor_[group] : begin_[group];
    for (p = live_.find(p); p < end; p = live_.find(p + 1)) {
      Candidacy verdict = judge(blocks_[p]);
      if (verdict == Candidacy::candidate)
        break;
      if (verdict == Candidacy::never)
        live_.drop(p);
    }
    cursor_[group] = p;
    cursor_epoch_[group] = epoch;
    return p < end ? p : -1;
  }

private:
  std::vector<int> blocks_;
  std::vector<long long> keys_;
  std::vector<int> begin_; // one more entry than groups
  SkipList<true> live_;    // the positions not dropped
  std::vector<int> cursor_;
  std::vector<uint32_t> cursor_epoch_;
};

// Logic blocks grouped by number of external inputs, in increasing key order, with a second
// split by clock net for the queries that must leave out the clocks that do not fit.
class ClockedGroups {
public:
  struct Item {
    long long key;
    int block;
  };

  void build(std::span<const Item> items, const ClusterState& state,
             std::span<const int> clock_of_block);

  // (key, block) of the first candidate with `ext_inputs` external inputs that fits by clocks;
  // block OPEN if none.
  template <class Judge>
  std::pair<long long, int> first(const ClusterState& state, int ext_inputs, int clocks_left,
                                  uint32_t epoch, Judge&& judge);

private:
  int clock_class(int clock_net) const; // -1 when no block of these has that clock

  OrderedGroups by_inputs_;
  OrderedGroups by_inputs_and_clock_;
  std::vector<int> clocks_; // sorted clock nets; class c + 1 is clocks_[c], class 0 no clock
};

} // namespace ploxen

#include "cluster/clock_fit.h"

namespace ploxen {

template <class Judge>
std::pair<long long, int> ClockedGroups::first(const ClusterState& state, int ext_inputs,
                                               int clocks_left, uint32_t epoch, Judge&& judge) {
  std::pair<long long, int> best{0, OPEN};
  if (ext_inputs < 0 || ext_inputs >= by_inputs_.num_groups())
    return best;
  auto consider = [&](OrderedGroups& groups, int group) {
    int p = groups.first(group, epoch, judge);
    if (p >= 0 && (best.second == OPEN || groups.key_at(p) < best.first))
      best = {groups.key_at(p), groups.block_at(p)};
  };
  const int classes = static_cast<int>(clocks_.size()) + 1;
  visit_fitting_clock_groups(
      state, clocks_left, [&] { consider(by_inputs_, ext_inputs); },
      [&] { consider(by_inputs_and_clock_, ext_inputs * classes); },
      [&](int clock_net) {
        const int c = clock_class(clock_net);
        if (c > 0)
          consider(by_inputs_and_clock_, ext_inputs * classes + c);
      });
  return best;
}

} // namespace ploxen

// The unclustered logic blocks grouped by their number of external inputs, answering "the
// highest-indexed unclustered block of group e that fits by clocks" without walking past the
// blocks clustered so far.
//
// Blocks are ordered by index within each group, once per group and once per group and clock
// net, and removed for good ("retired") once their cluster is final; blocks that hill climbing
// holds tentatively are skipped without removing them, since it may give them back.
#pragma once

#include <span>
#include <vector>

#include "cluster/cluster_state.h"
#include "cluster/skip_list.h"
#include "netlist/netlist.h"

namespace ploxen {

class UnclusteredLists {
public:
  void build(const Netlist& netlist, const ClusterState& state);
  void retire(int block);
  // The highest-indexed unclustered block with `ext_inputs` external inputs that fits by
  // clocks, or OPEN.
  int highest(const ClusterState& state, int ext_inputs, int clocks_left) const;
  // Every logic block with `ext_inputs` external inputs, clustered or not, by increasing index.
  std::span<const int> blocks_with(int ext_inputs) const;

private:
  // Blocks laid out group after group, each group in increasing index; the search from the
  // right skips the retired positions.
  struct Layout {
    std::vector<int> blocks;
    std::vector<int> group_begin; // one more entry than groups
    std::vector<int> position_of; // per block, -1 for none
    SkipList<false> live;

    void build(int num_blocks, std::span<const int> group_of_block, int num_groups);
    void retire(int block);
    int highest_unclustered(const ClusterState& state, int group) const;
  };

  // Slot 0: no clock; slot i + 1: clock_nets_[i]; -1 for a net no block is clocked by.
  int clock_slot(int clock_net) const;
  int slots() const { return static_cast<int>(clock_nets_.size()) + 1; }
  int group_of(int ext_inputs, int slot) const { return ext_inputs * slots() + slot; }
  int group_with_clock(int ext_inputs, int clock_net) const; // -1 if none

  const Netlist* netlist_ = nullptr;
  int lut_size_ = 0;
  Layout by_inputs_;            // group e
  Layout by_inputs_clock_;      // group per (e, clock slot)
  std::vector<int> clock_nets_; // the clock nets of the blocks, increasing
};

} // namespace ploxen

/*
 * Keeps the blocks in two counting-sorted arrays, one grouped by external inputs and one by
 * external inputs and clock, and answers queries from the high end of a group.
 * UnclusteredLists::build must run first, as it fills both arrays and the sorted clock list that
 * group numbers depend on. After that, retire drops a block from both arrays for good, while
 * highest picks the array and groups that suit the clocks left. Blocks that are clustered but not
 * retired stay in place and are passed over by asking the ClusterState.
 */
#include "cluster/unclustered_lists.h"

#include <algorithm>
#include <cstdint>

#include "cluster/clock_fit.h"

namespace ploxen {

// A counting sort that keeps index order within a group. Counts go one entry up, so the running
// sum turns them into start positions. With groups {1, 0, 1, -1} and two groups, group_begin
// becomes {0, 1, 3} and blocks {1, 0, 2}; block 3 belongs to no group and keeps position -1.
void UnclusteredLists::Layout::build(int num_blocks, std::span<const int> group_of_block,
                                     int num_groups) {
  group_begin.assign(num_groups + 1, 0);
  for (int b = 0; b < num_blocks; ++b) {
    if (group_of_block[b] >= 0)
      ++group_begin[group_of_block[b] + 1];
  }
  for (int g = 0; g < num_groups; ++g)
    group_begin[g + 1] += group_begin[g];
  // The write cursors are a copy because group_begin must keep the starts for later lookups.
  std::vector<int> next = group_begin;
  blocks.assign(group_begin[num_groups], OPEN);
  position_of.assign(num_blocks, -1);
  for (int b = 0; b < num_blocks; ++b) {
    int g = group_of_block[b];
    if (g < 0)
      continue;
    position_of[b] = next[g]++;
    blocks[position_of[b]] = b;
  }
  live.reset(static_cast<int>(blocks.size()));
}

void UnclusteredLists::Layout::retire(int block) {
  int position = position_of[block];
  if (position >= 0)
    live.drop(position);
}

// The search runs from the group's last position down, so the first hit has the highest index. An
// empty group starts at begin - 1, or lands lower still, and the loop body never runs.
int UnclusteredLists::Layout::highest_unclustered(const ClusterState& state, int group) const {
  int begin = group_begin[group];
  for (int p = live.find(group_begin[group + 1] - 1); p >= begin; p = live.find(p - 1)) {
    // Only blocks that hill climbing holds for now are clustered but not retired.
    if (state.is_unclustered(blocks[p]))
      return blocks[p];
  }
  return OPEN;
}

void UnclusteredLists::build(const Netlist& netlist, const ClusterState& state) {
  netlist_ = &netlist;
  lut_size_ = state.lut_size();
  int num_blocks = netlist.num_blocks();
  // Blocks below this index keep group -1 in both layouts and are never returned.
  int first = std::max(state.first_clusterable_block(), 0);
  // The clock nets in use, in net order: a group per (e, clock), ordered as the pairs are, the
  // groups without a clock first for each e. Groups that hold no block stay empty.
  std::vector<uint8_t> in_use(netlist.num_nets(), 0);
  for (int b = first; b < num_blocks; ++b) {
    int clock = netlist.clock_net(b);
    if (clock != OPEN)
      in_use[clock] = 1;
  }
  clock_nets_.clear();
  for (int net = 0; net < netlist.num_nets(); ++net) {
    if (in_use[net])
      clock_nets_.push_back(net);
  }
  in_use = {};
  std::vector<int> inputs_group(num_blocks, -1);
  std::vector<int> clock_group(num_blocks, -1);
  for (int b = first; b < num_blocks; ++b) {
    int e = state.num_ext_inputs(b);
    inputs_group[b] = e;
    // Needs clock_nets_ to be complete, since slots() depends on its size. With three slots, e = 2
    // and slot 1 give group 2 * 3 + 1 = 7.
    clock_group[b] = group_of(e, clock_slot(netlist.clock_net(b)));
  }
  by_inputs_.build(num_blocks, inputs_group, lut_size_ + 1);
  inputs_group = {};
  by_inputs_clock_.build(num_blocks, clock_group, (lut_size_ + 1) * slots());
}

int UnclusteredLists::clock_slot(int clock_net) const {
  if (clock_net == OPEN)
    return 0;
  auto it = std::lower_bound(clock_nets_.begin(), clock_nets_.end(), clock_net);
  if (it == clock_nets_.end() || *it != clock_net)
    return -1;
  return int(it - clock_nets_.begin()) + 1;
}

int UnclusteredLists::group_with_clock(int ext_inputs, int clock_net) const {
  int slot = clock_slot(clock_net);
  return slot < 0 ? -1 : group_of(ext_inputs, slot);
}

void UnclusteredLists::retire(int block) {
  by_inputs_.retire(block);
  by_inputs_clock_.retire(block);
}

int UnclusteredLists::highest(const ClusterState& state, int ext_inputs, int clocks_left) const {
  if (ext_inputs < 0 || ext_inputs > lut_size_)
    return OPEN;
  int best = OPEN;
  // The first two callbacks overwrite best and the third only raises it, so one clock's group
  // cannot hide a higher block found in another.
  visit_fitting_clock_groups(
      state, clocks_left, [&] { best = by_inputs_.highest_unclustered(state, ext_inputs); },
      [&] { best = by_inputs_clock_.highest_unclustered(state, group_of(ext_inputs, 0)); },
      [&](int clock_net) {
        const int group = group_with_clock(ext_inputs, clock_net);
        if (group >= 0)
          best = std::max(best, by_inputs_clock_.highest_unclustered(state, group));
      });
  return best;
}

// The span points into by_inputs_.blocks, so the next build invalidates it. The caller must keep
// ext_inputs within 0 .. lut_size_, because it indexes group_begin directly.
std::span<const int> UnclusteredLists::blocks_with(int ext_inputs) const {
  int begin = by_inputs_.group_begin[ext_inputs];
  int end = by_inputs_.group_begin[ext_inputs + 1];
  return {by_inputs_.blocks.data() + begin, static_cast<size_t>(end - begin)};
}

} // namespace ploxen

#include "cluster/unclustered_lists.h"

#include <algorithm>

#include "cluster/clock_fit.h"

namespace ploxen {

void UnclusteredLists::Layout::build(int num_blocks, std::span<const int> group_of_block,
                                     int num_groups) {
  group_begin.assign(num_groups + 1, 0);
  for (int b = 0; b < num_blocks; ++b) {
    if (group_of_block[b] >= 0)
      ++group_begin[group_of_block[b] + 1];
  }
  for (int g = 0; g < num_groups; ++g)
    group_begin[g + 1] += group_begin[g];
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
  long long clock_keys = static_cast<long long>(netlist.num_nets()) + 1;
  std::vector<int> inputs_group(num_blocks, -1);
  std::vector<long long> key(num_blocks, -1);
  for (int b = std::max(state.first_clusterable_block(), 0); b < num_blocks; ++b) {
    int e = state.num_ext_inputs(b);
    inputs_group[b] = e;
    key[b] = e * clock_keys + (netlist.clock_net(b) + 1);
  }
  by_inputs_.build(num_blocks, inputs_group, lut_size_ + 1);

  std::vector<long long> keys;
  for (long long k : key) {
    if (k >= 0)
      keys.push_back(k);
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<int> clock_group(num_blocks, -1);
  for (int b = 0; b < num_blocks; ++b) {
    if (key[b] < 0)
      continue;
    clock_group[b] = int(std::lower_bound(keys.begin(), keys.end(), key[b]) - keys.begin());
  }
  by_inputs_clock_.build(num_blocks, clock_group, int(keys.size()));

  clockless_group_.assign(lut_size_ + 1, -1);
  clock_groups_.clear();
  for (size_t g = 0; g < keys.size(); ++g) {
    long long clock_part = keys[g] % clock_keys;
    if (clock_part == 0) {
      clockless_group_[keys[g] / clock_keys] = int(g);
    } else {
      clock_groups_.emplace_back(keys[g], int(g));
    }
  }
}

int UnclusteredLists::group_with_clock(int ext_inputs, int clock_net) const {
  long long key = ext_inputs * (static_cast<long long>(netlist_->num_nets()) + 1) + (clock_net + 1);
  auto it = std::lower_bound(clock_groups_.begin(), clock_groups_.end(), std::make_pair(key, -1));
  if (it == clock_groups_.end() || it->first != key)
    return -1;
  return it->second;
}

void UnclusteredLists::retire(int block) {
  by_inputs_.retire(block);
  by_inputs_clock_.retire(block);
}

int UnclusteredLists::highest(const ClusterState& state, int ext_inputs, int clocks_left) const {
  if (ext_inputs < 0 || ext_inputs > lut_size_)
    return OPEN;
  int best = OPEN;
  visit_fitting_clock_groups(
      state, clocks_left, [&] { best = by_inputs_.highest_unclustered(state, ext_inputs); },
      [&] {
        if (clockless_group_[ext_inputs] >= 0)
          best = by_inputs_clock_.highest_unclustered(state, clockless_group_[ext_inputs]);
      },
      [&](int clock_net) {
        const int group = group_with_clock(ext_inputs, clock_net);
        if (group >= 0)
          best = std::max(best, by_inputs_clock_.highest_unclustered(state, group));
      });
  return best;
}

std::span<const int> UnclusteredLists::blocks_with(int ext_inputs) const {
  int begin = by_inputs_.group_begin[ext_inputs];
  int end = by_inputs_.group_begin[ext_inputs + 1];
  return {by_inputs_.blocks.data() + begin, static_cast<size_t>(end - begin)};
}

} // namespace ploxen

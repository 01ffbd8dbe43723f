/*
 * Lays blocks out in flat arrays sorted by group and then key, so that a group is a contiguous
 * range of positions. The clocked form builds two such layouts from the same items, one by
 * external inputs alone and one split further by clock net.
 */
#include "cluster/ordered_groups.h"

#include <algorithm>

namespace ploxen {

void OrderedGroups::build(std::vector<Item> items, int num_groups) {
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.group != b.group ? a.group < b.group : a.key < b.key;
  });
  // Counts go one slot to the right, so the running sum turns them into start positions. Groups 0,
  // 0, 2 out of 3 give counts 0, 2, 0, 1 and then starts 0, 2, 2, 3, which leaves group 1 empty.
  begin_.assign(num_groups + 1, 0);
  blocks_.resize(items.size());
  keys_.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    ++begin_[items[i].group + 1];
    blocks_[i] = items[i].block;
    keys_[i] = items[i].key;
  }
  for (int g = 0; g < num_groups; ++g)
    begin_[g + 1] += begin_[g];
  live_.reset(static_cast<int>(items.size()));
  cursor_.assign(num_groups, 0);
  // Epoch 0 marks a cursor as unset, so the first query of a group starts at its beginning.
  cursor_epoch_.assign(num_groups, 0);
}

int ClockedGroups::clock_class(int clock_net) const {
  if (clock_net == OPEN)
    return 0;
  auto it = std::lower_bound(clocks_.begin(), clocks_.end(), clock_net);
  if (it == clocks_.end() || *it != clock_net)
    return -1;
  return int(it - clocks_.begin()) + 1;
}

void ClockedGroups::build(std::span<const Item> items, const ClusterState& state,
                          std::span<const int> clock_of_block) {
  clocks_.clear();
  for (const Item& item : items) {
    if (clock_of_block[item.block] != OPEN)
      clocks_.push_back(clock_of_block[item.block]);
  }
  // Sorted and unique before clock_class is called below, since it searches by bisection and its
  // result numbers the classes.
  std::sort(clocks_.begin(), clocks_.end());
  clocks_.erase(std::unique(clocks_.begin(), clocks_.end()), clocks_.end());
  int num_inputs = state.lut_size() + 1;
  int classes = static_cast<int>(clocks_.size()) + 1;
  std::vector<OrderedGroups::Item> plain, clocked;
  plain.reserve(items.size());
  clocked.reserve(items.size());
  for (const Item& item : items) {
    int e = state.num_ext_inputs(item.block);
    plain.push_back({e, item.key, item.block});
    // The query in first() computes the same group number. With two clocks there are 3 classes, so
    // 2 external inputs on the second clock give 2 * 3 + 2 = 8.
    clocked.push_back(
        {e * classes + clock_class(clock_of_block[item.block]), item.key, item.block});
  }
  by_inputs_.build(std::move(plain), num_inputs);
  by_inputs_and_clock_.build(std::move(clocked), num_inputs * classes);
}

} // namespace ploxen

#include "metrics/detour_search.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>
#include <utility>

namespace ploxen {

namespace {

// The search's "not reached" distance; nothing at or above it is ever settled.
constexpr double kUnreached = 4294967296.0;

} // namespace

// A search's distances are sums of the crossing costs along paths of at most `step_limit` nets,
// each net crossed once; they are exact multiples of one half in a float as long as twice the
// largest such sum stays below 2^24.
bool half_steps_exact(const MetricGraph& graph, int step_limit) {
  return graph.most_pins_of_nets(step_limit) < (int64_t{1} << 24);
}

DetourSearch::DetourSearch(const MetricGraph& graph, int step_limit, bool in_half_steps)
    : graph_(graph), step_limit_(step_limit), half_steps_(in_half_steps),
      block_marks_(graph.num_blocks(), 0), net_used_(graph.num_nets() + 1, 0) {
  net_used_[graph.padding_slot()] = 1;
}

void DetourSearch::mark_block(int block, uint8_t mark) {
  if (block_marks_[block] == 0)
    marked_blocks_.push_back(block);
  block_marks_[block] |= mark;
}

int DetourSearch::slot_of(int block) const {
  auto after = std::upper_bound(wanted_.begin(), wanted_.end(),
                                std::pair{block, std::numeric_limits<int>::max()});
  return std::prev(after)->second;
}

// The marks are bytes, whose stores could change anything, so the arrays are held in locals:
// the loops then load nothing but the next index.
void DetourSearch::clear_marks() {
  uint8_t* const block_marks = block_marks_.data();
  for (const int block : std::span<const int>(marked_blocks_))
    block_marks[block] = 0;
  marked_blocks_.clear();
  uint8_t* const used = net_used_.data();
  for (const int net : std::span<const int>(used_nets_))
    used[net] = 0;
  used_nets_.clear();
}

uint64_t DetourSearch::offer_key(float distance, int block) {
  return (static_cast<uint64_t>(std::bit_cast<uint32_t>(distance)) << 32) |
         static_cast<uint32_t>(block);
}

float DetourSearch::key_distance(uint64_t key) {
  return std::bit_cast<float>(static_cast<uint32_t>(key >> 32));
}

// Position of the net's first block at or after `from` that is not settled, or the list's end.
int DetourSearch::first_unsettled(int net, int from) const {
  auto blocks = graph_.sorted_blocks_of_slot(net);
  int end = static_cast<int>(blocks.size());
  while (from < end && settled(blocks[from]))
    ++from;
  return from;
}

void DetourSearch::offer_nets_of(int block, float distance_of_block) {
  double from = distance_of_block;
  const std::span<const uint32_t> links = graph_.links_of(block);
  // Each net's mark, record and first blocks lie anywhere in memory: ask for all of them at once.
  for (uint32_t link : links) {
    __builtin_prefetch(&net_used_[graph_.link_slot(link)]);
    graph_.prefetch_slot(graph_.link_slot(link));
  }
  for (uint32_t link : links) {
    const int net = graph_.link_slot(link);
    if (net_used_[net] != 0)
      continue;
    net_used_[net] = 1;
    used_nets_.push_back(net);
    // Evaluated in double, kept as the float a stored distance would be.
    float distance = static_cast<float>(from + 0.5 * graph_.link_pins(link));
    if (!(distance < kUnreached))
      continue;
    int cursor = first_unsettled(net, 0);
    auto blocks = graph_.sorted_blocks_of_slot(net);
    if (cursor == static_cast<int>(blocks.size()))
      continue;
    push({offer_key(distance, blocks[cursor]), net, cursor});
  }
}

void DetourSearch::push(const Offer& offer) {
  size_t position = queue_.size();
  queue_.push_back(offer);
  while (position > 0) {
    size_t parent = (position - 1) / 2;
    if (queue_[parent].key <= offer.key)
      break;
    queue_[position] = queue_[parent];
    position = parent;
  }
  queue_[position] = offer;
}

void DetourSearch::sift_down(size_t position) {
  Offer moving = queue_[position];
  size_t size = queue_.size();
  while (true) {
    size_t child = 2 * position + 1;
    if (child >= size)
      break;
    if (child + 1 < size && queue_[child + 1].key < queue_[child].key)
      ++child;
    if (queue_[child].key >= moving.key)
      break;
    queue_[position] = queue_[child];
    position = child;
  }
  queue_[position] = moving;
}

// Moves the front offer on to its net's next unsettled block, or drops it.
void DetourSearch::advance_front() {
  Offer& front = queue_.front();
  auto blocks = graph_.sorted_blocks_of_slot(front.net);
  int cursor = first_unsettled(front.net, front.cursor + 1);
  if (cursor < static_cast<int>(blocks.size())) {
    front.cursor = cursor;
    front.key = (front.key & ~uint64_t{0xffffffffu}) | static_cast<uint32_t>(blocks[cursor]);
  } else {
    front = queue_.back();
    queue_.pop_back();
  }
  if (!queue_.empty())
    sift_down(0);
}

// The unsettled block of smallest (distance, index), taken off its offer; false when the
// search has nothing left to reach.
bool DetourSearch::take_nearest(int& block, float& distance) {
  while (!queue_.empty()) {
    const uint64_t key = queue_.front().key;
    const bool fresh = !settled(key_block(key));
    advance_front();
    if (fresh) {
      block = key_block(key);
      distance = key_distance(key);
      return true;
    }
  }
  return false;
}

// Marks the destinations and hides the net; gives the number of distinct destinations.
int DetourSearch::start_search(int source, int hidden_net, const std::vector<int>& destinations) {
  clear_marks();
  queue_.clear();
  wanted_.clear();
  reached_.assign(destinations.size(), DetourReach{});
  int remaining = 0;
  for (size_t slot = 0; slot < destinations.size(); ++slot) {
    int d = destinations[slot];
    if ((block_marks_[d] & kWanted) == 0)
      ++remaining;
    mark_block(d, kWanted);
    wanted_.push_back({d, static_cast<int>(slot)});
  }
  const int hidden_slot = graph_.slot_of(hidden_net);
  net_used_[hidden_slot] = 1;
  used_nets_.push_back(hidden_slot);
  // A block listed twice is reported in its last place.
  std::sort(wanted_.begin(), wanted_.end());
  mark_block(source, kSettled);
  return remaining;
}

// Settles `block` in `step`; true when the search is over.
bool DetourSearch::settle(int block, float distance, int step, int& remaining) {
  const bool wanted = (block_marks_[block] & kWanted) != 0;
  mark_block(block, kSettled);
  if (wanted) {
    reached_[slot_of(block)] = {distance, step};
    --remaining;
  }
  return remaining == 0 || step == step_limit_;
}

void DetourSearch::search_with_heap(int source, int remaining) {
  int current = source;
  float distance = 0.0f;
  for (int step = 1;; ++step) {
    offer_nets_of(current, distance);
    if (!take_nearest(current, distance) || settle(current, distance, step, remaining))
      return;
  }
}

void DetourSearch::offer_in_half_steps(int block, uint32_t key) {
  const LinkFormat format = graph_.link_format();
  for (uint32_t link : graph_.links_of(block))
    __builtin_prefetch(&net_used_[format.slot(link)]);
  offer_unused_nets(block, key);
}

void DetourSearch::offer_unused_nets(int block, uint32_t key) {
  const LinkFormat format = graph_.link_format();
  uint8_t* const used = net_used_.data();
  for (uint32_t link : graph_.links_of(block)) {
    const int net = format.slot(link);
    if (used[net] != 0)
      continue;
    used[net] = 1;
    used_nets_.push_back(net);
    pending_.reserve(1);
    const uint32_t pins = format.pins_fit(link)
                              ? format.pins(link)
                              : static_cast<uint32_t>(graph_.pins_of_large_net(net));
    pending_.add(key + pins, net);
  }
}

namespace {

// A distance's collected blocks are mostly a handful: sorted by insertion, a repeat dropped
// where it would go, they need no call and no second pass.
void sort_without_repeats(std::vector<int>& blocks) {
  constexpr size_t kInsertionLimit = 32;
  if (blocks.size() > kInsertionLimit) {
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return;
  }
  size_t kept = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const int block = blocks[i];
    size_t place = kept;
    while (place > 0 && blocks[place - 1] > block)
      --place;
    if (place > 0 && blocks[place - 1] == block)
      continue;
    std::copy_backward(blocks.begin() + static_cast<long>(place),
                       blocks.begin() + static_cast<long>(kept),
                       blocks.begin() + static_cast<long>(kept + 1));
    blocks[place] = block;
    ++kept;
  }
  blocks.resize(kept);
}

} // namespace

// Collects the unsettled blocks of the small offering nets, sorted and each once, and puts the
// large ones on the heap at their first unsettled block.
void DetourSearch::collect_bucket(float distance) {
  bucket_blocks_.clear();
  for (int net : bucket_nets_) {
    auto blocks = graph_.sorted_blocks_of_slot(net);
    if (blocks.size() > kCollectLimit) {
      int cursor = first_unsettled(net, 0);
      if (cursor < static_cast<int>(blocks.size()))
        push({offer_key(distance, blocks[cursor]), net, cursor});
      continue;
    }
    for (int block : blocks) {
      if (!settled(block))
        bucket_blocks_.push_back(block);
    }
  }
  sort_without_repeats(bucket_blocks_);
}

// The bucket's next unsettled block by index, from the collected blocks (at `position`) and
// the large nets' offers; -1 when the bucket is done.
int DetourSearch::next_in_bucket(size_t& position) {
  while (position < bucket_blocks_.size() && settled(bucket_blocks_[position]))
    ++position;
  while (!queue_.empty() && settled(key_block(queue_.front().key)))
    advance_front();
  const bool collected = position < bucket_blocks_.size();
  if (!queue_.empty()) {
    const int block = key_block(queue_.front().key);
    if (!collected || block < bucket_blocks_[position]) {
      advance_front();
      return block;
    }
  }
  return collected ? bucket_blocks_[position++] : -1;
}

// Gathers the unsettled blocks of every offering net, each once, marking them settled as it
// goes, and the destinations among them. When more blocks come than the steps left allow, the
// search ends within this distance and the order of their steps decides which destinations
// settle: the rest are gathered too, so that the destinations are ranked among all of them,
// unless the distance's nets are too large to walk whole; then the blocks are left unsettled
// again for the merge by index that stops at the limit.
DetourSearch::Gathered DetourSearch::gather_bucket(int step) {
  bucket_wanted_.clear();
  const size_t steps_left = static_cast<size_t>(step_limit_ - step);
  size_t count = 0;
  // Held in a local, as the byte stores of the marks could otherwise change it.
  const std::span<const int> nets = bucket_nets_;
  for (auto net = nets.begin(); net != nets.end(); ++net) {
    const std::span<const int> blocks = graph_.sorted_blocks_of_slot(*net);
    if (count + blocks.size() <= steps_left) {
      count = gather_net_blocks(blocks, count);
    } else if (!gather_up_to(blocks, steps_left, count)) {
      if (!walkable_whole()) {
        for (size_t b = 0; b < count; ++b)
          block_marks_[bucket_blocks_[b]] &= static_cast<uint8_t>(~kSettled);
        return Gathered::none;
      }
      // The net's blocks gathered so far are settled now and so are not counted again.
      for (; net != nets.end(); ++net)
        count = gather_net_blocks(graph_.sorted_blocks_of_slot(*net), count);
      keep_gathered(count);
      return Gathered::last;
    }
  }
  keep_gathered(count);
  return Gathered::whole;
}

void DetourSearch::keep_gathered(size_t count) {
  bucket_blocks_.resize(count);
  // Every gathered block now has a mark (the destinations had one already and are listed twice,
  // which clearing allows).
  marked_blocks_.insert(marked_blocks_.end(), bucket_blocks_.begin(), bucket_blocks_.end());
}

// Whether the distance's nets hold few enough blocks in all to be gathered whole.
bool DetourSearch::walkable_whole() const {
  constexpr size_t kMostGathered = 4096;
  size_t total = 0;
  for (int net : bucket_nets_)
    total += graph_.sorted_blocks_of_slot(net).size();
  return total <= kMostGathered;
}

// Every block of the net is written after the `count` gathered ones and kept only when it was
// not settled: whether it was is as likely one way as the other, and so costs no branch.
size_t DetourSearch::gather_net_blocks(std::span<const int> blocks, size_t count) {
  if (bucket_blocks_.size() < count + blocks.size())
    bucket_blocks_.resize(std::max(2 * bucket_blocks_.size(), count + blocks.size()));
  int* gathered = bucket_blocks_.data();
  // In a local, as a mark's byte store would otherwise make the loop reload it.
  uint8_t* const block_marks = block_marks_.data();
  for (int block : blocks) {
    const uint8_t marks = block_marks[block];
    gathered[count] = block;
    if (marks == kWanted)
      bucket_wanted_.push_back(block);
    block_marks[block] = marks | kSettled;
    count += (marks & kSettled) == 0 ? 1 : 0;
  }
  return count;
}

// The same for a net whose blocks could exceed the steps left: false as soon as they do.
bool DetourSearch::gather_up_to(std::span<const int> blocks, size_t steps_left, size_t& count) {
  for (int block : blocks) {
    const uint8_t marks = block_marks_[block];
    if ((marks & kSettled) != 0)
      continue;
    if (count == steps_left)
      return false;
    if (bucket_blocks_.size() == count)
      bucket_blocks_.resize(std::max<size_t>(2 * count, 16));
    if (marks == kWanted)
      bucket_wanted_.push_back(block);
    block_marks_[block] = marks | kSettled;
    bucket_blocks_[count++] = block;
  }
  return true;
}

// A gathered destination settles in the step its rank among the bucket's blocks by index gives.
// Most buckets hold one destination or none, which a count finds; many are ranked in a sorted
// copy.
void DetourSearch::reach_bucket_destinations(float distance, int step, int& remaining) {
  const size_t steps_left = static_cast<size_t>(step_limit_ - step);
  constexpr size_t kCountedDestinations = 8;
  const bool sorted = bucket_wanted_.size() > kCountedDestinations;
  if (sorted) {
    bucket_sorted_.assign(bucket_blocks_.begin(), bucket_blocks_.end());
    std::sort(bucket_sorted_.begin(), bucket_sorted_.end());
  }
  for (int block : bucket_wanted_) {
    const size_t before =
        sorted ? static_cast<size_t>(
                     std::lower_bound(bucket_sorted_.begin(), bucket_sorted_.end(), block) -
                     bucket_sorted_.begin())
               : static_cast<size_t>(std::count_if(bucket_blocks_.begin(), bucket_blocks_.end(),
                                                   [block](int b) { return b < block; }));
    if (before < steps_left) {
      reached_[slot_of(block)] = {distance, step + static_cast<int>(before) + 1};
      --remaining;
    }
  }
}

namespace {

// The first pass of offering a distance's blocks: the links of the nets not yet used, kept
// without a branch on their marks, which it sets. Asks for each block's links some blocks
// ahead and for their nets' marks a few blocks ahead. `kLinks` is the links per block where
// known when compiling (the common LUT sizes), so that a block's links are read unrolled; 0
// takes `links_per_block`.
template <size_t kLinks>
size_t keep_unused_links(const uint32_t* links, size_t links_per_block, const int* blocks,
                         size_t count, LinkFormat format, uint8_t* used, uint32_t* fresh) {
  constexpr size_t kLinksAhead = 16, kMarksAhead = 6;
  const size_t per_block = kLinks != 0 ? kLinks : links_per_block;
  auto links_of = [&](int block) { return links + static_cast<size_t>(block) * per_block; };
  size_t kept = 0;
  for (size_t i = 0; i < std::min(count, kLinksAhead); ++i)
    __builtin_prefetch(links_of(blocks[i]));
  for (size_t i = 0; i < count; ++i) {
    if (i + kLinksAhead < count)
      __builtin_prefetch(links_of(blocks[i + kLinksAhead]));
    if (i + kMarksAhead < count) {
      const uint32_t* ahead = links_of(blocks[i + kMarksAhead]);
      for (size_t l = 0; l < per_block; ++l)
        __builtin_prefetch(&used[format.slot(ahead[l])]);
    }
    const uint32_t* own = links_of(blocks[i]);
    for (size_t l = 0; l < per_block; ++l) {
      const uint32_t link = own[l];
      const int net = format.slot(link);
      fresh[kept] = link;
      kept += used[net] == 0 ? 1 : 0;
      used[net] = 1;
    }
  }
  return kept;
}

} // namespace

// Offers the nets of the whole bucket's blocks. Whether a net was used is as likely one way as
// the other, so a first pass keeps the unused nets' links without a branch on it and marks
// them, and a second offers those it kept.
void DetourSearch::offer_whole_bucket(uint32_t key) {
  const size_t count = bucket_blocks_.size();
  const LinkFormat format = graph_.link_format();
  const std::span<const uint32_t> first_links = graph_.links_of(0);
  const size_t links_per_block = first_links.size();
  if (fresh_links_.size() < count * links_per_block)
    fresh_links_.resize(std::max(2 * fresh_links_.size(), count * links_per_block));
  uint32_t* const fresh = fresh_links_.data();
  const int* const blocks = bucket_blocks_.data();
  uint8_t* const used = net_used_.data();
  const uint32_t* const links = first_links.data();
  size_t kept;
  switch (links_per_block) {
  case 5:
    kept = keep_unused_links<5>(links, 5, blocks, count, format, used, fresh);
    break;
  case 7:
    kept = keep_unused_links<7>(links, 7, blocks, count, format, used, fresh);
    break;
  default:
    kept = keep_unused_links<0>(links, links_per_block, blocks, count, format, used, fresh);
  }
  pending_.reserve(static_cast<uint32_t>(kept));
  for (size_t i = 0; i < kept; ++i) {
    const uint32_t link = fresh[i];
    const int net = format.slot(link);
    used_nets_.push_back(net);
    const uint32_t pins = format.pins_fit(link)
                              ? format.pins(link)
                              : static_cast<uint32_t>(graph_.pins_of_large_net(net));
    pending_.add(key + pins, net);
  }
}

void DetourSearch::search_in_half_steps(int source, int remaining) {
  pending_.clear();
  offer_in_half_steps(source, 0);
  int step = 0;
  uint32_t key;
  while (pending_.take_next(key, bucket_nets_)) {
    const float distance = 0.5f * static_cast<float>(key);
    for (int net : bucket_nets_)
      graph_.prefetch_slot(net);
    // Blocks settled at this distance offer only larger ones, so the bucket's blocks are known
    // before the first of them settles; where all fit within the step limit, their order
    // changes nothing but the steps of the destinations among them.
    const Gathered gathered = gather_bucket(step);
    if (gathered != Gathered::none) {
      reach_bucket_destinations(distance, step, remaining);
      // At the distance where the step limit falls the search ends, offering nothing, since no
      // later distance is taken.
      if (gathered == Gathered::last)
        return;
      step += static_cast<int>(bucket_blocks_.size());
      if (remaining == 0 || step == step_limit_)
        return;
      offer_whole_bucket(key);
      continue;
    }
    // Too many blocks to walk whole lie at the distance where the step limit falls: they settle
    // by index until the limit or the last destination.
    collect_bucket(distance);
    size_t position = 0;
    for (int block; (block = next_in_bucket(position)) >= 0;) {
      if (settle(block, distance, ++step, remaining))
        return;
    }
    return;
  }
}

const std::vector<DetourReach>& DetourSearch::run(int source, int hidden_net,
                                                  const std::vector<int>& destinations) {
  const int remaining = start_search(source, hidden_net, destinations);
  if (remaining == 0)
    return reached_;
  if (half_steps_) {
    search_in_half_steps(source, remaining);
  } else {
    search_with_heap(source, remaining);
  }
  return reached_;
}

} // namespace ploxen

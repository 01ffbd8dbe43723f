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

DetourSearch::DetourSearch(const MetricGraph& graph, int step_limit)
    : graph_(graph), step_limit_(step_limit), block_marks_(graph.num_blocks(), 0),
      net_used_(graph.num_nets(), 0) {}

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

void DetourSearch::clear_marks() {
  for (int block : marked_blocks_)
    block_marks_[block] = 0;
  marked_blocks_.clear();
  for (int net : used_nets_)
    net_used_[net] = 0;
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
  auto blocks = graph_.sorted_blocks_of(net);
  int end = static_cast<int>(blocks.size());
  while (from < end && settled(blocks[from]))
    ++from;
  return from;
}

void DetourSearch::offer_nets_of(int block, float distance_of_block) {
  double from = distance_of_block;
  const std::span<const int> nets = graph_.linking_nets_of(block);
  // Each net's mark, record and first blocks lie anywhere in memory: ask for all of them at once.
  for (int net : nets) {
    __builtin_prefetch(&net_used_[net]);
    graph_.prefetch_net(net);
  }
  for (int net : nets) {
    if (net_used_[net] != 0)
      continue;
    net_used_[net] = 1;
    used_nets_.push_back(net);
    // Evaluated in double, kept as the float a stored distance would be.
    float distance = static_cast<float>(from + graph_.crossing_cost(net));
    if (!(distance < kUnreached))
      continue;
    int cursor = first_unsettled(net, 0);
    auto blocks = graph_.sorted_blocks_of(net);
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

// The unsettled block of smallest (distance, index), taken off its offer; false when the
// search has nothing left to reach.
bool DetourSearch::take_nearest(int& block, float& distance) {
  while (!queue_.empty()) {
    Offer& top = queue_.front();
    auto blocks = graph_.sorted_blocks_of(top.net);
    int end = static_cast<int>(blocks.size());
    int candidate = key_block(top.key);
    bool fresh = !settled(candidate);
    if (fresh) {
      block = candidate;
      distance = key_distance(top.key);
    }
    // Move the offer on to its next unsettled block, or drop it.
    int cursor = first_unsettled(top.net, top.cursor + (fresh ? 1 : 0));
    if (cursor < end) {
      top.cursor = cursor;
      top.key = (top.key & ~uint64_t{0xffffffffu}) | static_cast<uint32_t>(blocks[cursor]);
    } else {
      top = queue_.back();
      queue_.pop_back();
    }
    if (!queue_.empty())
      sift_down(0);
    if (fresh)
      return true;
  }
  return false;
}

const std::vector<DetourReach>& DetourSearch::run(int source, int hidden_net,
                                                  const std::vector<int>& destinations) {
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
  net_used_[hidden_net] = 1;
  used_nets_.push_back(hidden_net);
  // A block listed twice is reported in its last place.
  std::sort(wanted_.begin(), wanted_.end());
  mark_block(source, kSettled);
  int current = source;
  float distance = 0.0f;
  for (int step = 1; remaining > 0 && step <= step_limit_; ++step) {
    offer_nets_of(current, distance);
    if (!take_nearest(current, distance))
      break;
    const bool wanted = (block_marks_[current] & kWanted) != 0;
    mark_block(current, kSettled);
    if (wanted) {
      reached_[slot_of(current)] = {distance, step};
      --remaining;
    }
  }
  return reached_;
}

} // namespace ploxen

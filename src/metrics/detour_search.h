// The bounded shortest-path search behind a net's detour distance.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "metrics/half_step_queue.h"
#include "metrics/metric_graph.h"

namespace ploxen {

// What one search found for one destination block.
struct DetourReach {
  float distance = 0.0f; // 0 when the destination was not settled within the bound
  int step = 0;          // the step that settled it, 0 when it was not
};

// Whether every distance a search with this step limit can build is an exact multiple of one
// half in a float, so that it may take distances in half steps.
bool half_steps_exact(const MetricGraph& graph, int step_limit);

// One search per measured net: from the net's source, with the net itself unusable, blocks are
// settled one per step in order of (distance, block index), up to `step_limit` steps. Crossing a
// net costs half its pin count.
//
// Relaxing a block from every net of a settled block is the same as letting each such net offer
// one distance to all of its blocks at once, so the queue holds nets, each positioned at its
// lowest-numbered unsettled block; a net offers nothing new after its first use, because blocks
// settle in non-decreasing distance.
//
// Every crossing costs at least 1 (a measured net has two pins or more), so the blocks at one
// distance are all offered before the first of them settles. While every distance the search
// can build is an exact multiple of one half in a float, the search therefore takes distances
// one at a time from a bucket queue and settles each distance's blocks by index, merging the
// offering nets' lists; otherwise it keeps one heap of nets keyed by (distance, block). The marks
// are a byte per block and per net, so that the few a search touches stay in cache; each search
// clears the ones it set, from lists of them.
class DetourSearch {
public:
  // `in_half_steps` only where half_steps_exact holds.
  DetourSearch(const MetricGraph& graph, int step_limit, bool in_half_steps);

  // Searches from `source` without `hidden_net` until every destination is settled, nothing is
  // left to reach, or the step limit is hit. The result holds one entry per destination, in
  // their order; it is valid until the next search.
  const std::vector<DetourReach>& run(int source, int hidden_net,
                                      const std::vector<int>& destinations);

private:
  struct Offer {
    // Distance bits above block index: distances are never negative, so comparing the packed
    // key orders offers by distance and then by block, as the search must.
    uint64_t key;
    int net;    // its slot in the graph
    int cursor; // position of the key's block in the net's index-ordered block list
  };
  static constexpr uint8_t kSettled = 1;
  static constexpr uint8_t kWanted = 2;

  static uint64_t offer_key(float distance, int block);
  static float key_distance(uint64_t key);
  static int key_block(uint64_t key) { return static_cast<int>(key & 0xffffffffu); }

  // Nets of more blocks than this are merged from a cursor instead of being collected whole, as
  // a search seldom settles all of a large net's blocks before it ends.
  static constexpr int kCollectLimit = 4;

  int start_search(int source, int hidden_net, const std::vector<int>& destinations);
  bool settle(int block, float distance, int step, int& remaining);
  void search_with_heap(int source, int remaining);
  void search_in_half_steps(int source, int remaining);
  void offer_in_half_steps(int block, uint32_t key);
  void offer_unused_nets(int block, uint32_t key);
  // How a distance's blocks were gathered: all within the steps left, all where the step limit
  // falls among them, or none (left for the merge by index).
  enum class Gathered { whole, last, none };
  Gathered gather_bucket(int step);
  bool walkable_whole() const;
  void keep_gathered(size_t count);
  size_t gather_net_blocks(std::span<const int> blocks, size_t count);
  bool gather_up_to(std::span<const int> blocks, size_t steps_left, size_t& count);
  void reach_bucket_destinations(float distance, int step, int& remaining);
  void offer_whole_bucket(uint32_t key);
  void collect_bucket(float distance);
  int next_in_bucket(size_t& position);
  void advance_front();

  bool settled(int block) const { return (block_marks_[block] & kSettled) != 0; }
  void mark_block(int block, uint8_t mark);
  void clear_marks();
  int slot_of(int block) const;
  int first_unsettled(int net, int from) const;
  void offer_nets_of(int block, float distance);
  bool take_nearest(int& block, float& distance);
  void push(const Offer& offer);
  void sift_down(size_t position);

  const MetricGraph& graph_;
  int step_limit_;
  bool half_steps_;
  std::vector<uint8_t> block_marks_;        // per block: kSettled, kWanted
  std::vector<int> marked_blocks_;          // the blocks with a mark
  std::vector<std::pair<int, int>> wanted_; // (destination, its place in reached_), sorted
  std::vector<DetourReach> reached_;        // per destination of the current search
  std::vector<uint8_t> net_used_;     // per net slot: used (or hidden) in this search; padding: 1
  std::vector<int> used_nets_;        // the net slots marked used
  std::vector<uint32_t> fresh_links_; // the links of the nets a bucket offers
  std::vector<Offer> queue_;          // a binary min-heap on key
  HalfStepQueue pending_;             // nets by the distance they offer, in half steps
  std::span<const int> bucket_nets_;  // the net slots offering the distance being settled
  std::vector<int> bucket_blocks_;    // their unsettled blocks (sorted when settled in order)
  std::vector<int> bucket_wanted_;    // the destinations among a whole bucket's blocks
  std::vector<int> bucket_sorted_;    // a whole bucket's blocks by index, when many are wanted
};

} // namespace ploxen

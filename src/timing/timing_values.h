// What the analyses compute and keep from one to the next: the per-position records, the
// per-connection arrivals and slacks, each connection's kind under the latest clustering, and
// the chunk summaries that let an update pass over what did not change. Every form of a pass
// reads and writes these; none of them owns them. Private to this folder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "timing/delay_model.h"

namespace ploxen {

// What the forward pass reads and writes at a block, and what the backward pass does, each in
// its own array of quarter cache lines: the far end of an edge is met in no orderly sequence,
// and each pass then finds there in one fetch all it reads of the far end (its values and its
// cluster, kept in both), while a pass's working set is half what one record of both would make
// it. The backward pass reads a driver's arrival time (for the path-count tie test and the
// slacks) from the arrival side. `most_paths` is the largest count the block held during the
// pass: the largest of them is the pass's largest path count.
struct alignas(16) ArrivalState {
  float arrival_time = -1.0f;
  int num_paths_from_sources = 1;
  int most_paths = 0;
  int cluster = -1; // the block's cluster as the latest analysis saw it
};
struct alignas(16) RequiredState {
  float required_time = 10000.0f;
  int num_paths_to_sinks = 1;
  int most_paths = 0;
  int cluster = -1; // the same as the arrival side's
};

// What a forward pass gathers in its order.
struct ForwardResult {
  float critical_delay = 0.0f; // T
  int critical_block = 0;      // w
  float delay_sum = 0.0f;      // S, summed in single precision
  int64_t connections = 0;     // c
  int max_paths = 0;           // F
};
struct SlackResult {
  float smallest = 10000.0f; // D
  int num_smallest = 0;      // n_D
  float largest = 0.0f;      // E
};

// The order-dependent sums and counts are taken again over chunks of kChunk entries, passing
// over the chunks that cannot affect them.
inline constexpr int kChunk = 64;

// What an analysis needs to know of a run of consecutive forward edges to pass over it.
struct EdgeChunk {
  float latest = 0.0f;              // the latest candidate arrival (not a number passed over)
  int kinds[kConnectionKinds] = {}; // connections of each kind
};
struct SlackChunk {
  float smallest = 0.0f; // not a number passed over
  float largest = 0.0f;
  int zeros = 0;
};

// The largest `most_paths` of a pass's records, kept per chunk of kChunk positions, so that
// after an update only the chunks of the blocks it folded again are looked at again.
struct PathCountMaxima {
  std::vector<int> most;
  std::vector<uint8_t> stale;

  void mark(int position) { stale[position / kChunk] = 1; }
  void mark_all() { std::fill(stale.begin(), stale.end(), 1); }
  // `most_at(p)` is the count of position p, of `size`.
  template <class MostAt> int largest(size_t size, MostAt&& most_at) {
    int result = 0;
    for (size_t c = 0; c < most.size(); ++c) {
      if (stale[c]) {
        const size_t end = std::min(size, (c + 1) * kChunk);
        int chunk_most = 0;
        for (size_t p = c * kChunk; p < end; ++p)
          chunk_most = std::max(chunk_most, most_at(p));
        most[c] = chunk_most;
        stale[c] = 0;
      }
      result = std::max(result, most[c]);
    }
    return result;
  }
};

class TimingGraph;

struct TimingValues {
  // Every value as it stands before the first analysis (timing_values.cpp).
  explicit TimingValues(const TimingGraph& graph);

  // By position. The two record arrays, which a sweep reaches at random, are asked for 2 MB
  // pages where the system gives them: a million positions' records span thousands of ordinary
  // pages, and the far ends' lookups would otherwise often miss the address cache as well.
  std::vector<ArrivalState> arrivals;
  std::vector<RequiredState> requireds;
  std::vector<float> smallest_slack; // the smallest slack of the block's inputs
  // Per pin slot; a forward edge's candidate arrival is that of the slot it writes
  // (TimingGraph::forward_edge_slot).
  std::vector<float> pin_arrival_time;
  std::vector<float> input_slack; // per timing input
  // Per connection of each pass, its kind (delay_model.h); a backward edge's code also holds
  // the graph's sink bit of its driver. `cluster_seen` is the clustering they describe, by block
  // (each position's record keeps its block's entry).
  std::vector<uint8_t> forward_kind;
  std::vector<uint8_t> backward_code;
  std::vector<int> cluster_seen;
  std::vector<int> forward_changed_edges; // whose kind changed since the previous analysis
  std::vector<int> backward_changed_edges;
  std::vector<EdgeChunk> edge_chunks; // over the forward edges
  std::vector<uint8_t> edge_chunk_stale;
  std::vector<SlackChunk> slack_chunks; // over the timing inputs
  std::vector<uint8_t> slack_chunk_stale;
  PathCountMaxima forward_most_paths;  // over the arrival records
  PathCountMaxima backward_most_paths; // over the required records
};

} // namespace ploxen

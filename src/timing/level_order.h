// Blocks grouped by level, for the whole sweeps that share each level among a team of threads
// (backward_levels.cpp, forward_levels.cpp). A block's value in either pass is a fold over its
// connections in the pass's edge order, from the final values at their far ends; a block's level
// is one more than the highest level among the far ends it waits for, so the blocks of one level
// can be folded side by side once the earlier levels are done.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "support/thread_team.h"

namespace ploxen {

// Positions ordered by level, and where each level begins (one more entry than levels).
struct LevelOrder {
  std::vector<int> begin;
  std::vector<int> positions;
};

// A block's level, by position: one more than the highest level among the blocks it waits for,
// the blocks of the steps that reach it whose values it reads (`is_read`). Each step's edges are
// [previous end, edges_end) of `far_ends`, and a step comes after every edge into its block.
template <class Step, class IsRead>
std::vector<int> levels_after_steps(size_t num_positions, const std::vector<Step>& steps,
                                    const std::vector<int>& far_ends, IsRead&& is_read) {
  std::vector<int> level(num_positions, 0);
  int edge = 0;
  for (const Step& step : steps) {
    if (!is_read(step)) {
      edge = step.edges_end;
      continue;
    }
    const int next = level[step.block] + 1;
    for (; edge < step.edges_end; ++edge)
      level[far_ends[edge]] = std::max(level[far_ends[edge]], next);
  }
  return level;
}

inline LevelOrder order_by_level(const std::vector<int>& level_of_position) {
  LevelOrder order;
  const size_t n = level_of_position.size();
  const int num_levels =
      n == 0 ? 0 : *std::max_element(level_of_position.begin(), level_of_position.end()) + 1;
  order.begin.assign(static_cast<size_t>(num_levels) + 1, 0);
  for (const int level : level_of_position)
    ++order.begin[level + 1];
  for (int l = 0; l < num_levels; ++l)
    order.begin[l + 1] += order.begin[l];
  order.positions.resize(n);
  std::vector<int> next(order.begin.begin(), order.begin.end() - 1);
  for (size_t p = 0; p < n; ++p)
    order.positions[next[level_of_position[p]]++] = static_cast<int>(p);
  return order;
}

// Lays out one record per edge, grouped by the block that folds it (`folded_by[edge]`): the blocks
// in level order, each block's records in edge order, which walking the steps in order keeps.
// `record(step)` is what an edge of the step holds; `padding` spare records follow the last.
// Returns, per place in the level order, the end of its block's records.
template <class Step, class Record>
std::vector<int> lay_out_pulls(const LevelOrder& order, const std::vector<Step>& steps,
                               const std::vector<int>& folded_by, size_t num_edges, int padding,
                               Record&& record, std::vector<uint32_t>& pulls) {
  std::vector<int> next_pull(order.positions.size(), 0);
  for (size_t e = 0; e < num_edges; ++e)
    ++next_pull[folded_by[e]];
  std::vector<int> ends(order.positions.size());
  int end = 0;
  for (size_t i = 0; i < order.positions.size(); ++i) {
    int& next = next_pull[order.positions[i]];
    const int count = next;
    next = end;
    end += count;
    ends[i] = end;
  }
  pulls.assign(num_edges + padding, 0);
  int edge = 0;
  for (const Step& step : steps) {
    const uint32_t value = record(step);
    for (; edge < step.edges_end; ++edge)
      pulls[next_pull[folded_by[edge]]++] = value;
  }
  return ends;
}

// Each member waits for the others after every level, so a netlist of many narrow levels (a long
// carry chain) is swept faster by one thread.
inline bool levels_are_wide(size_t num_positions, size_t num_levels, int threads) {
  constexpr size_t kBlocksPerLevelAndThread = 256;
  return num_positions >= num_levels * threads * kBlocksPerLevelAndThread;
}

// Below this many blocks per thread a level is folded faster by one thread than shared out:
// waiting for the team after it would cost more than its blocks. Deep netlists end in a long
// tail of such levels.
constexpr int kNarrowLevelBlocksPerThread = 192;

// A piece of a level sweep, taken by whichever member of the team comes for it first: entries
// [begin, end) of the level order, to be folded once the first `ready_at` entries have been.
struct LevelChunk {
  int begin;
  int end;
  int ready_at;
};

// Each level in pieces of a few hundred blocks, so that a member held up (a busy machine gives
// its processor away) holds up one piece, not a share of every level; a run of levels of fewer
// than `narrow_below` blocks is one piece, folded level after level by one member.
inline std::vector<LevelChunk> chunk_levels(const std::vector<int>& level_begin,
                                            int64_t narrow_below) {
  constexpr int kChunkBlocks = 256;
  std::vector<LevelChunk> chunks;
  const int num_levels = static_cast<int>(level_begin.size()) - 1;
  auto narrow = [&](int l) { return int64_t{level_begin[l + 1]} - level_begin[l] < narrow_below; };
  for (int l = 0; l < num_levels;) {
    const int begin = level_begin[l];
    int next = l + 1;
    if (narrow(l)) {
      while (next < num_levels && narrow(next))
        ++next;
      chunks.push_back({begin, level_begin[next], begin});
    } else {
      for (int first = begin; first < level_begin[l + 1]; first += kChunkBlocks)
        chunks.push_back({first, std::min(first + kChunkBlocks, level_begin[l + 1]), begin});
    }
    l = next;
  }
  return chunks;
}

// The progress of one sweep: the next piece to take, how many entries are folded, and per piece
// whether it is folded and whether a member has taken it over. Pieces are taken in order, and one
// waits only for the levels before its own, so the count of folded entries reaches the start of a
// level only once every earlier level is done.
struct LevelSweepProgress {
  explicit LevelSweepProgress(size_t num_chunks) : done(num_chunks), taken_over(num_chunks) {}
  std::atomic<int> next_chunk{0};
  std::atomic<int> folded{0};
  std::atomic<int> oldest_open{0}; // every piece before it is folded
  std::vector<std::atomic<uint8_t>> done;
  std::vector<std::atomic<uint8_t>> taken_over;
};

// A member the machine holds up (its processor given to another program) would hold up every
// level after its piece. A member that has waited this long without any piece being folded takes
// the oldest unfolded piece over and folds it itself: each block's fold is the same whoever does
// it, so the two write the same values, and the records a sweep writes are written and read
// through these.
template <class T> T load_shared(const T& value) {
  return std::atomic_ref<T>(const_cast<T&>(value)).load(std::memory_order_relaxed);
}
template <class T> void store_shared(T& place, T value) {
  std::atomic_ref<T>(place).store(value, std::memory_order_relaxed);
}

inline std::chrono::nanoseconds patience_with(const LevelChunk& chunk) {
  constexpr std::chrono::nanoseconds kLeast = std::chrono::microseconds(100);
  constexpr std::chrono::nanoseconds kPerEntry = std::chrono::nanoseconds(250);
  return kLeast + kPerEntry * (chunk.end - chunk.begin);
}

// The oldest piece not yet folded, or -1 once all are.
inline int oldest_open_chunk(LevelSweepProgress& progress) {
  const int num_chunks = static_cast<int>(progress.done.size());
  int c = progress.oldest_open.load(std::memory_order_relaxed);
  while (c < num_chunks && progress.done[c].load(std::memory_order_acquire))
    ++c;
  progress.oldest_open.store(c, std::memory_order_relaxed);
  return c < num_chunks ? c : -1;
}

// Folds piece c and, unless another member has already, counts its entries as folded.
template <class Settle>
void fold_chunk(ThreadTeam& team, const std::vector<LevelChunk>& chunks,
                LevelSweepProgress& progress, int c, Settle& settle) {
  const LevelChunk& chunk = chunks[c];
  for (int i = chunk.begin; i < chunk.end; ++i)
    settle(i, chunk.end);
  if (progress.done[c].exchange(1, std::memory_order_acq_rel) == 0) {
    progress.folded.fetch_add(chunk.end - chunk.begin, std::memory_order_release);
    team.published();
  }
}

// Takes over the first piece from `oldest` on that is ready, unfolded and not yet taken over:
// several members may be held up at once.
template <class Settle>
void take_over_a_piece(ThreadTeam& team, const std::vector<LevelChunk>& chunks,
                       LevelSweepProgress& progress, int oldest, Settle& settle) {
  const int num_chunks = static_cast<int>(chunks.size());
  const int folded = progress.folded.load(std::memory_order_acquire);
  for (int c = oldest; c < num_chunks && chunks[c].ready_at <= folded; ++c) {
    if (progress.done[c].load(std::memory_order_acquire))
      continue;
    if (progress.taken_over[c].exchange(1, std::memory_order_relaxed) == 0) {
      fold_chunk(team, chunks, progress, c, settle);
      return;
    }
  }
}

// Waits until the first `entries` entries are folded, taking over a piece where none is folded
// for a while. The oldest unfolded piece is ready to fold as soon as every piece before it is
// counted.
template <class Settle>
void wait_for_folded(ThreadTeam& team, const std::vector<LevelChunk>& chunks,
                     LevelSweepProgress& progress, int entries, Settle& settle) {
  while (progress.folded.load(std::memory_order_acquire) < entries) {
    const int seen = progress.folded.load(std::memory_order_relaxed);
    const int oldest = oldest_open_chunk(progress);
    if (oldest < 0)
      continue;
    if (!team.wait_at_most([&] { return progress.folded.load(std::memory_order_acquire) != seen; },
                           patience_with(chunks[oldest])))
      take_over_a_piece(team, chunks, progress, oldest, settle);
  }
}

// One member's part of a level sweep: pieces as they come, each once the levels before it are
// done. `settle(i, end)` folds entry i of a piece that ends at `end`; each block's fold is the
// same whoever does it and whenever, so are the values.
template <class Settle>
void sweep_by_levels(ThreadTeam& team, const std::vector<LevelChunk>& chunks,
                     LevelSweepProgress& progress, Settle&& settle) {
  const int num_chunks = static_cast<int>(chunks.size());
  for (int c; (c = progress.next_chunk.fetch_add(1, std::memory_order_relaxed)) < num_chunks;) {
    wait_for_folded(team, chunks, progress, chunks[c].ready_at, settle);
    if (!progress.done[c].load(std::memory_order_acquire))
      fold_chunk(team, chunks, progress, c, settle);
  }
}

} // namespace ploxen

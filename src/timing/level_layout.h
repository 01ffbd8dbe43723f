// Each pass's blocks by level and their connections in that order (level_order.h), laid out once
// on demand and read by both the level sweep and the update of the previous analysis: the two
// fold the same blocks over the same connections in the same order, so they share one copy.
// Private to this folder.
#pragma once

#include <cstdint>
#include <vector>

#include "timing/level_order.h"
#include "timing/timing_graph.h"

namespace ploxen {

struct LevelLayout {
  // Per connection, in the pass's edge order at the block that folds it: the far end's position
  // << 1, and kConstantBit where the far end offers fixed values (forward: a launching driver, a
  // start from zero and one path; backward: a sink, the critical delay and one path). Such a far
  // end is never read, so it does not hold up a level.
  static constexpr uint32_t kConstantBit = 1;
  static constexpr int kShift = 1;

  LevelOrder order;            // positions by place, and where each level begins
  std::vector<int> pulls_end;  // by place: its connections end there in `pulls`
  std::vector<uint32_t> pulls; // followed by TimingGraph::kLookAhead spare entries
  bool has_pulls = false;

  int pulls_begin(int place) const { return place == 0 ? 0 : pulls_end[place - 1]; }
};

// The owner of both passes' layouts. The levels alone are worked out first, since the level
// sweep decides from them whether it runs at all; the pulls follow when a form asks for them.
class LevelLayouts {
public:
  explicit LevelLayouts(const TimingGraph& graph) : graph_(graph) {}

  const LevelOrder& forward_levels();
  const LevelLayout& forward();
  // The backward layout folds each driver over its fan-out: for use only where required times
  // are final by a block's turn.
  const LevelOrder& backward_levels();
  const LevelLayout& backward();

private:
  const TimingGraph& graph_;
  bool forward_levels_ = false;
  bool backward_levels_ = false;
  LevelLayout forward_;
  LevelLayout backward_;
};

} // namespace ploxen

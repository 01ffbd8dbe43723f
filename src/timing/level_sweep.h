// The whole sweep of each pass level by level, on a team of threads, for large netlists with
// wide levels (forward_levels.cpp, backward_levels.cpp). Each block's values are a fold over its
// connections in the pass's edge order, from the final values at their far ends; a block's
// level is one more than the highest level among the far ends it waits for, so the blocks of one
// level are folded side by side once the earlier levels are done. Private to this folder.
//
// A team sweep is held up wherever the machine gives a member's processor away, so each pass
// times its sweeps against the step-order sweep and runs whichever does better (sweep_choice.h);
// the values are the same either way.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "timing/level_order.h"
#include "timing/pass_form.h"
#include "timing/sweep_choice.h"

namespace ploxen {

class LevelSweep final : public PassForm {
public:
  // `alone` is the step-order sweep the team is timed against; `uses` is told whether the
  // levels are laid out.
  LevelSweep(const PassSubject& subject, PassForm& alone, LevelUses& uses)
      : subject_(subject), alone_(alone), uses_(uses) {}

  // False where the levels are too narrow to pay or there is no team; the forward sweep then
  // runs in step order.
  bool forward(const NetDelays& delay, ForwardResult& result) override;
  // Only where every block's required time is final by its turn (the graph says so).
  bool backward(const NetDelays& delay, float critical_delay, int& max_paths) override;

private:
  struct ForwardLevelBlock {
    int position;
    int pulls_end; // its input connections are [previous end, end) of `forward_pulls_`
  };
  struct BackwardLevelBlock {
    int position;
    int pulls_end; // its fan-out connections are [previous end, end) of `backward_pulls_`
    bool is_sink;
    bool launches;
  };
  // Per connection, in the pass's edge order at the block that folds it: the far end's position
  // << 1, and a bit for a sink there (backward: it offers the critical delay and one path) or a
  // launching driver (forward: it offers a start from zero and one path). Such a far end is
  // never read, so it does not hold up a level. Whether a connection is local is read from the
  // clusters in the two ends' records.
  static constexpr uint32_t kPullConstantBit = 1;
  static constexpr int kPullShift = 1;

  bool usable(LevelUse& use, bool (LevelSweep::*load)());
  bool levels_pay(const LevelOrder& order);
  template <class Step, class Constant>
  bool lay_out_levels(const PassEdges<Step>& pass, Constant&& constant,
                      std::vector<int>& level_begin, std::vector<uint32_t>& pulls,
                      LevelOrder& order, std::vector<int>& pulls_end);
  template <class TeamSweep, class AloneSweep>
  void timed_sweep(SweepChoice& choice, TeamSweep&& by_team, AloneSweep&& alone);
  void chunk_for_narrow_level();

  bool load_forward_levels();
  ForwardResult forward_by_levels(const NetDelays& delay);
  int settle_arrival_by_pulls(int index, const NetDelays& delay);
  void write_edge_arrivals(std::atomic<int>& next_chunk, const NetDelays& delay);
  void write_edge_arrivals(int first_chunk, int end_chunk, const NetDelays& delay);

  bool load_backward_levels();
  int backward_by_levels(const NetDelays& delay, float critical_delay);
  int settle_required_by_pulls(int index, const NetDelays& delay, float critical_delay);
  void take_settled_slacks(std::atomic<int>& next_step, const NetDelays& delay);
  void take_slacks_of_steps(int first, int end, const NetDelays& delay);

  PassSubject subject_;
  PassForm& alone_;
  LevelUses& uses_;
  SweepChoice forward_choice_;
  SweepChoice backward_choice_;
  int64_t chunked_for_ = -1;                            // the narrow level the pieces were cut for
  std::vector<int> forward_level_begin_;                // one more than there are levels
  std::vector<ForwardLevelBlock> forward_level_blocks_; // by level, by position within one
  std::vector<uint32_t> forward_pulls_;
  std::vector<LevelChunk> forward_level_chunks_;
  std::vector<int> backward_level_begin_;
  std::vector<BackwardLevelBlock> backward_level_blocks_;
  std::vector<uint32_t> backward_pulls_;
  std::vector<LevelChunk> backward_level_chunks_;
  std::vector<int> most_paths_of_member_;
};

// With a count of threads set from outside every sweep runs on the team.
template <class TeamSweep, class AloneSweep>
void LevelSweep::timed_sweep(SweepChoice& choice, TeamSweep&& by_team, AloneSweep&& alone) {
  if (subject_.team.set_from_outside()) {
    by_team();
    return;
  }
  const bool team = choice.by_team();
  const auto start = std::chrono::steady_clock::now();
  if (team)
    by_team();
  else
    alone();
  choice.timed(team,
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// The pass's blocks by level and its pulls in that order, unless the levels do not pay. A step
// whose block is `constant` offers fixed values (a start from zero, the critical delay), so the
// blocks it reaches do not wait for it.
template <class Step, class Constant>
bool LevelSweep::lay_out_levels(const PassEdges<Step>& pass, Constant&& constant,
                                std::vector<int>& level_begin, std::vector<uint32_t>& pulls,
                                LevelOrder& order, std::vector<int>& pulls_end) {
  order =
      order_by_level(levels_after_steps(subject_.graph.num_positions(), pass.steps, pass.far_end,
                                        [&](const Step& step) { return !constant(step); }));
  if (!levels_pay(order))
    return false;
  level_begin = order.begin;
  pulls_end = lay_out_pulls(
      order, pass.steps, pass.far_end, static_cast<size_t>(pass.num_edges), TimingGraph::kLookAhead,
      [&](const Step& step) {
        return static_cast<uint32_t>(step.block) << kPullShift |
               (constant(step) ? kPullConstantBit : 0);
      },
      pulls);
  chunked_for_ = -1;
  return true;
}

} // namespace ploxen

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

#include "timing/level_layout.h"
#include "timing/level_order.h"
#include "timing/pass_form.h"
#include "timing/sweep_choice.h"

namespace ploxen {

class LevelSweep final : public PassForm {
public:
  // `alone` is the step-order sweep the team is timed against; `uses` is told whether the
  // levels are laid out.
  // The layouts are shared with the update.
  LevelSweep(const PassSubject& subject, PassForm& alone, LevelUses& uses, LevelLayouts& layouts)
      : subject_(subject), alone_(alone), uses_(uses), layouts_(layouts) {}

  // False where the levels are too narrow to pay or there is no team; the forward sweep then
  // runs in step order.
  bool forward(const NetDelays& delay, ForwardResult& result) override;
  // Only where every block's required time is final by its turn (the graph says so).
  bool backward(const NetDelays& delay, float critical_delay, int& max_paths) override;

private:
  // A backward block's own kind, by place: its fold reads its fan-out's requireds and caps a
  // sink's own, and a launching block's connections are of the launching kinds.
  static constexpr uint8_t kSinkBit = 1;
  static constexpr uint8_t kLaunchesBit = 2;
  static constexpr uint32_t kPullConstantBit = LevelLayout::kConstantBit;
  static constexpr int kPullShift = LevelLayout::kShift;

  bool usable(LevelUse& use, bool (LevelSweep::*load)());
  bool levels_pay(const LevelOrder& order);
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
  LevelLayouts& layouts_;
  int64_t chunked_for_ = -1;             // the narrow level the pieces were cut for
  const LevelLayout* forward_ = nullptr; // once the forward levels are used
  std::vector<LevelChunk> forward_level_chunks_;
  const LevelLayout* backward_ = nullptr; // once the backward levels are used
  std::vector<uint8_t> backward_kind_;    // by place: kSinkBit, kLaunchesBit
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

} // namespace ploxen

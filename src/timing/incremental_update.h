// Updating the previous analysis instead of sweeping the whole netlist again
// (incremental_update.cpp). Private to this folder.
//
// Between two analyses of one clustering run only a few hundred blocks change cluster, and their
// effect reaches a few hundred more; an analysis with the same delays therefore starts from the
// values of the previous one and folds again only what changed. The required times all follow
// the critical delay, so they are updated only while it stays the same, and only where every
// block's required time is final by its turn (always so in a netlist whose pin lists agree with
// its blocks).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "timing/pass_form.h"
#include "timing/update_budget.h"

namespace ploxen {

class IncrementalUpdate final : public PassForm {
public:
  IncrementalUpdate(const PassSubject& subject, const LevelUses& uses);

  // False where the clustering changed so much that the update would cost more than a sweep;
  // a whole sweep must then follow.
  bool forward(const NetDelays& delay, ForwardResult& result) override;
  // Only where backward_applies().
  bool backward(const NetDelays& delay, float critical_delay, int& max_paths) override;
  // The required times all hang on the critical delay: they are updated only while it stays the
  // same, and only where every block's required time is final by its turn.
  bool backward_applies(float critical_delay) const;
  // A whole backward sweep took every slack again: nothing is left to update.
  void drop_backward_updates();
  // The analysis is complete; the next update starts from it.
  void analysed(float critical_delay) { previous_critical_delay_ = critical_delay; }
  // The blocks the latest pass folded again.
  int64_t folded_blocks() const { return folded_; }

private:
  // The work list of one pass of an update: blocks whose values must be folded again, those
  // with a step in the pass taken in step order, the others at the end.
  struct UpdateQueue {
    std::vector<uint8_t> pending; // by position
    std::vector<int> steps;       // a heap of step numbers, smallest on top
    std::vector<int> after_steps; // positions

    // Queues a block once: by its step, or for the end when `step` is -1.
    void add(int position, int step) {
      if (pending[position])
        return;
      pending[position] = 1;
      if (step < 0) {
        after_steps.push_back(position);
        return;
      }
      steps.push_back(step);
      std::push_heap(steps.begin(), steps.end(), std::greater<int>());
    }
    // The queued step that comes first, no longer pending; `steps_of_pass` names its block.
    template <class Step> int take_step(const std::vector<Step>& steps_of_pass) {
      std::pop_heap(steps.begin(), steps.end(), std::greater<int>());
      const int s = steps.back();
      steps.pop_back();
      pending[steps_of_pass[s].block] = 0;
      return s;
    }
    // Forgets everything queued; `position_of_step` names the block of a step.
    template <class PositionOfStep> void clear(PositionOfStep&& position_of_step) {
      for (int s : steps)
        pending[position_of_step(s)] = 0;
      for (int position : after_steps)
        pending[position] = 0;
      steps.clear();
      after_steps.clear();
    }
  };

  int64_t full_budget(int64_t connections, LevelUse sweep);
  template <class Step, class Seed, class Refold>
  static bool run_update(UpdateBudget& budget, UpdateQueue& queue, const std::vector<Step>& steps,
                         int64_t full, const std::vector<int>& changed, Seed&& seed,
                         Refold&& refold);
  template <class Fold> static void fold_after_steps(UpdateQueue& queue, Fold&& fold);
  bool refold_forward(const NetDelays& delay, int64_t& work_left);
  void update_forward_edge(int edge, const NetDelays& delay);
  int refold_arrival(int position); // kTimeChanged | kPathsChanged
  void queue_forward(int position);
  bool refold_backward(const NetDelays& delay, float critical_delay, int64_t& work_left);
  bool refold_required(int position, const NetDelays& delay, float critical_delay);
  void queue_backward(int position);
  void mark_slacks_stale(int position);
  void update_slacks();
  int fan_out_of(int position) const;

  PassSubject subject_;
  const LevelUses& uses_;
  UpdateBudget forward_budget_;
  UpdateBudget backward_budget_;
  UpdateQueue forward_queue_;
  UpdateQueue backward_queue_;
  std::vector<uint8_t> slacks_stale_; // by position
  std::vector<int> stale_slack_positions_;
  float previous_critical_delay_ = 0.0f;
  int64_t folded_ = 0;
};

} // namespace ploxen

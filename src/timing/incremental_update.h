// Updating the previous analysis instead of sweeping the whole netlist again
// (incremental_update.cpp). Private to this folder.
//
// Between two analyses of one clustering run only the blocks clustered meanwhile change cluster,
// and the arrival times depend on the clustering alone; an analysis with the same delays therefore
// starts from the values of the previous one and folds again only the blocks downstream of the
// connections whose kind changed, in level order (update_order.h). The required times all follow
// the critical delay, so they are updated only while it stays the same, and only where every
// block's required time is final by its turn (always so in a netlist whose pin lists agree with
// its blocks).
#pragma once

#include <cstdint>
#include <vector>

#include "timing/pass_form.h"
#include "timing/update_order.h"

namespace ploxen {

class IncrementalUpdate final : public PassForm {
public:
  // The orders read the level layouts, which the level sweep may share.
  IncrementalUpdate(const PassSubject& subject, LevelLayouts& layouts);

  // Always goes through.
  bool forward(const NetDelays& delay, ForwardResult& result) override;
  // A forward sweep after a previous analysis: the arrival times are kept before it, and after
  // it those that changed are counted; `for_backward` (the backward update is to follow), the
  // blocks whose arrival time changed, and the pins whose arrival may have, are marked for it as
  // a forward update marks them.
  void keep_arrivals();
  void mark_swept_changes(bool for_backward);
  // Only where backward_applies(), after an updated forward pass or one marked as above; always
  // goes through.
  bool backward(const NetDelays& delay, float critical_delay, int& max_paths) override;
  // The required times all hang on the critical delay: they are updated only while it stays the
  // same, and only where every block's required time is final by its turn.
  bool backward_applies(float critical_delay) const;
  // A whole backward sweep took every slack again: nothing is left to update.
  void drop_backward_updates();
  // The analysis is complete; the next update starts from it.
  void analysed(float critical_delay) { previous_critical_delay_ = critical_delay; }
  // The blocks the latest pass folded again; the arrival times the latest forward pass changed.
  int64_t folded_blocks() const { return folded_; }
  int64_t arrivals_changed() const { return arrivals_changed_; }

  // The orders cost a pass over the blocks, and over the edges where the level sweep has not laid
  // out the pulls: they are laid out before the first update.
  void lay_out();

private:
  void update_forward_edge(int edge, int step, const NetDelays& delay);
  void refold_arrival(int place, const NetDelays& delay);
  void refold_required(int place, const NetDelays& delay, float critical_delay);
  void fetch_for_fold(const UpdateOrder& order, int place) const;
  void mark_slacks_stale(int position);
  void update_slacks();

  PassSubject subject_;
  LevelLayouts& layouts_;
  bool laid_out_ = false;
  UpdateOrder forward_order_;
  UpdateOrder backward_order_;
  std::vector<float> kept_arrivals_;  // by position, across a forward sweep
  std::vector<uint8_t> slacks_stale_; // by position
  std::vector<int> stale_slack_positions_;
  float previous_critical_delay_ = 0.0f;
  int64_t folded_ = 0;
  int64_t arrivals_changed_ = 0;
};

} // namespace ploxen

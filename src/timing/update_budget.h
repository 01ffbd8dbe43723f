// How much work the next incremental update of a pass may do before it gives way to a sweep.
//
// An update that runs out of work has cost as much as the sweep that then follows, so where
// updates keep failing it pays to give up early, or not to start. The work of an update varies
// with a long tail (it follows how much of the critical paths the change reaches, not its size),
// so while updates mostly succeed each one gets the pass's full budget: a tighter one would turn
// the occasional large one into a sweep. Once several of the latest attempts failed, the budget
// is a few times the largest work of the latest successful updates (never more than the full
// one), doubled after each attempt that ran out of it and back to that after a success. Where
// updates fail in a row even with the full budget (a netlist small against the changes between
// two analyses), the next ones are left out: one analysis is swept without trying, then twice as
// many each time, up to kLongestWait; a success starts over. Whether an update runs or gives up
// never changes a value: the sweep overwrites whatever an abandoned one did.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace ploxen {

class UpdateBudget {
public:
  // The work the next update may do, out of the pass's `full` budget; negative: sweep without
  // trying.
  int64_t next(int64_t full) {
    capped_ = false;
    if (waits_left_ > 0) {
      --waits_left_;
      return -1;
    }
    if (num_recent_ == 0 || std::popcount(recent_failures_) < kFailuresToCap)
      return full;
    const int64_t largest =
        *std::max_element(recent_work_.begin(), recent_work_.begin() + num_recent_);
    int64_t budget = kTimesLargest * std::max<int64_t>(largest, 1);
    for (int i = 0; i < growth_ && budget < full; ++i)
      budget *= 2;
    capped_ = budget < full;
    return capped_ ? budget : full;
  }
  // The update given the latest budget succeeded, having done `work` of it.
  void succeeded(int64_t work) {
    recent_work_[next_slot_] = work;
    next_slot_ = (next_slot_ + 1) % kRecent;
    num_recent_ = std::min(num_recent_ + 1, kRecent);
    recent_failures_ <<= 1;
    growth_ = 0;
    full_failures_in_a_row_ = 0;
    wait_ = 0;
  }
  // The update given the latest budget (not negative) ran out of it.
  void failed() {
    recent_failures_ = static_cast<uint8_t>(recent_failures_ << 1 | 1);
    if (capped_) {
      ++growth_;
      return;
    }
    if (++full_failures_in_a_row_ < kFullFailuresToWait)
      return;
    wait_ = std::min(wait_ == 0 ? 1 : 2 * wait_, kLongestWait);
    waits_left_ = wait_;
  }

private:
  static constexpr int kRecent = 8;
  static constexpr int kFailuresToCap = 2; // of the latest 8 attempts
  static constexpr int64_t kTimesLargest = 3;
  static constexpr int kFullFailuresToWait = 2;
  static constexpr int kLongestWait = 32;

  std::array<int64_t, kRecent> recent_work_{}; // of the latest successful updates
  int num_recent_ = 0;
  int next_slot_ = 0;
  uint8_t recent_failures_ = 0; // one bit per attempt, the latest lowest
  int growth_ = 0;              // doublings of the capped budget since the latest success
  bool capped_ = false;         // the latest budget was below the full one
  int full_failures_in_a_row_ = 0;
  int wait_ = 0; // analyses swept without trying after the latest failures at full budget
  int waits_left_ = 0;
};

} // namespace ploxen

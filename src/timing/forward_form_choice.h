// Whether the next forward pass on a large netlist updates the previous analysis or sweeps the
// whole netlist. An update costs about what it folds, a few times more per block than a sweep,
// and what it folds follows how many arrival times the clustering moves, which falls slowly over
// a run: early on nearly every arrival moves, and an update would fold most of the netlist. So
// each pass counts the arrival times it changed (a sweep against those it replaced), and a pass
// updates when the blocks an update would fold at the latest rates cost less than the latest
// sweep. The clustering's analyses come in pairs of unlike reach (on a 1,000,000-LUT netlist
// about 900,000 and 40,000 arrival times moved, in turn, with as many connections changed), so
// the count of the pass two before stands for the next one's. Both forms give the same values;
// this decides only the time. Private to this folder.
#pragma once

#include <cstdint>

namespace ploxen {

class ForwardFormChoice {
public:
  // Before anything is known the pass sweeps, to learn what a sweep costs and what changes.
  bool update_next() const {
    const int64_t changed = changed_before_ >= 0 ? changed_before_ : changed_;
    if (sweep_seconds_ <= 0 || changed < 0)
      return false;
    const double per_block =
        seconds_per_folded_ > 0 ? seconds_per_folded_ : kFirstGuess * sweep_seconds_ / blocks_;
    return folded_per_changed_ * static_cast<double>(changed) * per_block < sweep_seconds_;
  }
  void swept(double seconds, int64_t blocks, int64_t changed) {
    sweep_seconds_ = seconds;
    blocks_ = static_cast<double>(blocks > 0 ? blocks : 1);
    counted(changed);
  }
  void updated(double seconds, int64_t folded, int64_t changed) {
    counted(changed);
    if (folded <= 0)
      return;
    seconds_per_folded_ = seconds / static_cast<double>(folded);
    if (changed > 0)
      folded_per_changed_ = static_cast<double>(folded) / static_cast<double>(changed);
  }

private:
  void counted(int64_t changed) {
    changed_before_ = changed_;
    changed_ = changed;
  }

  // An update's cost per block folded against a sweep's per block, until one is timed.
  static constexpr double kFirstGuess = 4.0;
  double sweep_seconds_ = 0;      // the latest sweep
  double blocks_ = 1;             // that a sweep folds
  double seconds_per_folded_ = 0; // of the latest update; 0 before the first
  double folded_per_changed_ = 2; // blocks folded per arrival time changed, by the latest update
  int64_t changed_ = -1;          // arrival times the latest pass changed; -1: not known
  int64_t changed_before_ = -1;   // and the pass before it
};

} // namespace ploxen

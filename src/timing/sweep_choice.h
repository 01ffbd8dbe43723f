// Whether a whole sweep of a pass runs level by level on the team or in step order on the calling
// thread alone. A team sweep is held up wherever the machine gives a member's processor away,
// which on a busy machine happens at many of its levels, and the calling thread alone then does
// better. So each pass times its sweeps: the team sweeps as long as it is no slower than the
// latest sweep in step order; once it is slower, the next sweeps run in step order (one, then
// twice as many each time the team is still slower, up to kLongestRunAlone) before the team is
// tried again. The first team sweep is followed by one in step order, to time it. The values are
// the same either way.
#pragma once

#include <algorithm>

namespace ploxen {

class SweepChoice {
public:
  // Whether the next sweep runs on the team; asked once per sweep.
  bool by_team() {
    if (alone_left_ == 0)
      return true;
    --alone_left_;
    return false;
  }
  void timed(bool by_team, double seconds) {
    if (!by_team) {
      alone_seconds_ = seconds;
      return;
    }
    if (alone_seconds_ == 0) {
      alone_left_ = 1;
      return;
    }
    if (seconds <= alone_seconds_) {
      run_alone_ = 1;
      return;
    }
    alone_left_ = run_alone_;
    run_alone_ = std::min(2 * run_alone_, kLongestRunAlone);
  }

private:
  static constexpr int kLongestRunAlone = 16;
  double alone_seconds_ = 0; // the latest sweep in step order; 0 before the first
  int alone_left_ = 0;       // sweeps still to run in step order
  int run_alone_ = 1;        // sweeps in step order after the team is found slower
};

} // namespace ploxen

// The threads the analysis shares its whole sweeps (and a few wide loops) among. The number
// follows the netlist's size unless set from outside; the team itself is made when first asked
// for, in team(), the one place the analysis obtains it.
#pragma once

#include <cstdint>
#include <memory>

#include "timing/thread_team.h"

namespace ploxen {

class SweepTeam {
public:
  // `connections`: the graph's timing connections, which the automatic count follows.
  explicit SweepTeam(int64_t connections) : connections_(connections) {}

  // Every sweep on `threads` threads (1: a single thread, in step order); levels of fewer than
  // `narrow_level` blocks are then folded by one member.
  void set(int threads, int narrow_level) {
    threads_ = threads;
    set_from_outside_ = true;
    narrow_level_ = narrow_level;
    team_.reset();
  }
  int threads();
  bool set_from_outside() const { return set_from_outside_; }
  int64_t narrow_level() {
    threads();
    return narrow_level_;
  }
  ThreadTeam& team();

private:
  int64_t connections_;
  int threads_ = 0; // 0: follow the netlist's size
  bool set_from_outside_ = false;
  int64_t narrow_level_ = 0;
  std::unique_ptr<ThreadTeam> team_;
};

} // namespace ploxen

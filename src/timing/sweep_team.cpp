#include "timing/sweep_team.h"

#include <algorithm>

#include "support/processors.h"
#include "timing/level_order.h"

namespace ploxen {

namespace {

// Below this many connections per thread the waits at each level cost more than they save.
constexpr int64_t kConnectionsPerThread = 1 << 16;
constexpr int kMostThreads = 8;

} // namespace

int SweepTeam::threads() {
  if (threads_ == 0) {
    const int by_size = static_cast<int>(connections_ / kConnectionsPerThread);
    threads_ = std::clamp(std::min(by_size, available_processors()), 1, kMostThreads);
    narrow_level_ = int64_t{threads_} * kNarrowLevelBlocksPerThread;
  }
  return threads_;
}

ThreadTeam& SweepTeam::team() {
  if (!team_)
    team_ = std::make_unique<ThreadTeam>(threads());
  return *team_;
}

} // namespace ploxen

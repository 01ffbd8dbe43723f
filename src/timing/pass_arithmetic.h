// The arithmetic both ways of running a pass share: a whole sweep (timing_passes.cpp) and an
// update of the previous analysis (incremental_analysis.cpp) must round and compare alike.
#pragma once

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

#include "timing/branch_free.h"
#include "timing/timing_engine.h"

namespace ploxen::timing_arithmetic {

inline constexpr double kTolerance = 1e-6;
// For a float s, s < 1e-6 exactly when s < this float, the first one above 1e-6.
inline constexpr float kToleranceAsFloat =
    std::bit_cast<float>(std::bit_cast<uint32_t>(static_cast<float>(kTolerance)) + 1);
static_assert(static_cast<double>(kToleranceAsFloat) > kTolerance);
static_assert(static_cast<double>(static_cast<float>(kTolerance)) < kTolerance);

// Path counts only feed a small tie-breaking term, so on deep reconvergent logic they stop at the
// largest int rather than wrap to a negative count. Counts are never negative.
inline int saturating_add(int a, int b) {
  const uint32_t sum = static_cast<uint32_t>(a) + static_cast<uint32_t>(b);
  return sum > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(sum);
}

// A connection's candidate arrival within the tolerance of the sink's current one adds the
// driver's paths; a later one replaces them.
inline int merged_paths(bool tie, bool later, int count, int paths) {
  return choose(tie, saturating_add(count, paths), choose(later, paths, count));
}

// A later arrival becomes the critical delay only when it is more than the tolerance later.
inline bool raises_critical_delay(float arrival, float critical_delay) {
  return arrival > critical_delay &&
         std::fabs(static_cast<double>(arrival) - critical_delay) >= kTolerance;
}

// Blocks of one cluster are joined by local routing; pads (-2) share a value, so a pad-to-pad
// connection is local too, while an unclustered block (-1) is local to nothing.
inline int is_local(int driver_cluster, int sink_cluster) {
  return driver_cluster == sink_cluster && driver_cluster != -1;
}

// A connection's net delay, by its locality flag.
struct NetDelays {
  double of[2];
  explicit NetDelays(const TimingDelays& delays)
      : of{delays.inter_cluster_net_delay, delays.intra_cluster_net_delay} {}
};

// The arrival a connection offers its sink: a launching driver starts from zero.
inline float candidate_arrival(const NetDelays& net_delay, double block_delay, bool launches,
                               int is_local, float driver_arrival) {
  if (launches)
    return static_cast<float>(block_delay + net_delay.of[is_local]);
  return static_cast<float>(net_delay.of[is_local] + driver_arrival + block_delay);
}

// The slack a connection leaves at its sink's input: the sink's required time less the arrival at
// the pin, worked out as the driver's forward step works it out. A launching driver's arrivals
// start from zero, as bd + d; d + 0 + bd rounds the same. Tiny and negative slacks are rounding
// noise on a critical connection, so they count as zero.
inline float connection_slack(const NetDelays& net_delay, double block_delay, int is_local,
                              bool launches, float driver_arrival, float sink_required) {
  const float launched_from = zero_if(launches, driver_arrival);
  const float pin_arrival =
      static_cast<float>(net_delay.of[is_local] + launched_from + block_delay);
  const float slack = static_cast<float>(static_cast<double>(sink_required) - pin_arrival);
  return zero_if(slack < kToleranceAsFloat, slack);
}

// The required time a connection asks of its driver.
inline float required_through(const NetDelays& net_delay, double block_delay, int is_local,
                              float sink_required) {
  return static_cast<float>(sink_required - net_delay.of[is_local] - block_delay);
}

} // namespace ploxen::timing_arithmetic

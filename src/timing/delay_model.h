// The delay model and the folds of the timing analysis, written once: what a connection costs,
// how a block's arrival time, required time and path counts fold over its connections, how a
// slack is taken, and the tie rules they all compare by. Every form of a pass calls these (the
// sweep in step order, the sweep level by level on a team, the update of the previous analysis),
// so the forms round and compare alike, and a change here changes all of them at once.
//
// A connection is of one of kConnectionKinds kinds: whether it lies inside one cluster
// (kLocalBit) and whether its driver launches paths (kLaunchBit: a source, whose arrivals start
// from zero). A delay model gives the net delay of each kind under the run's TimingDelays; the
// passes look the delay up by kind and never ask the model per connection. A model that tells
// more kinds apart needs a bit more here and that bit in the passes' edge codes and pulls.
//
// Models are found by name (TimingDelays::model); a model is registered with one line:
//   const bool kRegistered = register_delay_model({"name", &net_delay_of_kind});
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "timing/branch_free.h"
#include "timing/single_precision_sum.h"
#include "timing/timing_delays.h"

namespace ploxen {

inline constexpr int kLocalBit = 1;
inline constexpr int kLaunchBit = 2;
inline constexpr int kConnectionKinds = 4;

// The net delay of a connection of one kind, in the units of TimingDelays.
using NetDelayOfKind = double (*)(const TimingDelays& delays, bool local, bool launches);

struct DelayModel {
  std::string_view name;
  NetDelayOfKind net_delay;
};

// The model of the run's options: blocks of one cluster are joined by local routing, blocks of
// two by the slower general routing; where the driver sits does not matter.
inline double cluster_locality_net_delay(const TimingDelays& delays, bool local, bool) {
  return local ? delays.intra_cluster_net_delay : delays.inter_cluster_net_delay;
}

// Every model known by name, the run's own first.
inline std::vector<DelayModel>& delay_models() {
  static std::vector<DelayModel> models{{kClusterLocalityModel, &cluster_locality_net_delay}};
  return models;
}

// Adds a model (a later one of the same name takes its place); returns true, for use in an
// initializer. The name must live as long as the program (a string literal does).
inline bool register_delay_model(const DelayModel& model) {
  std::vector<DelayModel>& models = delay_models();
  const auto same = [&](const DelayModel& m) { return m.name == model.name; };
  std::erase_if(models, same);
  models.push_back(model);
  return true;
}

// The model of that name, or null.
inline const DelayModel* find_delay_model(std::string_view name) {
  for (const DelayModel& model : delay_models()) {
    if (model.name == name)
      return &model;
  }
  return nullptr;
}

namespace timing_arithmetic {

inline constexpr double kTolerance = 1e-6;
// For a float s, s < 1e-6 exactly when s < this float, the first one above 1e-6.
inline constexpr float kToleranceAsFloat =
    std::bit_cast<float>(std::bit_cast<uint32_t>(static_cast<float>(kTolerance)) + 1);
static_assert(static_cast<double>(kToleranceAsFloat) > kTolerance);
static_assert(static_cast<double>(static_cast<float>(kTolerance)) < kTolerance);

// The delays of one analysis by connection kind, worked out once from the model.
struct NetDelays {
  double block = 0.0;            // through a block
  double of[kConnectionKinds]{}; // net delay by kind
  NetDelays(const TimingDelays& delays, const DelayModel& model) : block(delays.block_delay) {
    for (int kind = 0; kind < kConnectionKinds; ++kind)
      of[kind] = model.net_delay(delays, kind & kLocalBit, kind & kLaunchBit);
  }
  // What one connection of the kind adds to the delay sum: the block after it and the net.
  double connection(int kind) const { return block + of[kind]; }
};

// The forward pass's sum of every connection's delay, by kind, in single precision.
inline SinglePrecisionSum<kConnectionKinds> connection_delay_sum(const NetDelays& delay) {
  double increments[kConnectionKinds];
  for (int kind = 0; kind < kConnectionKinds; ++kind)
    increments[kind] = delay.connection(kind);
  return SinglePrecisionSum<kConnectionKinds>(increments);
}

// Path counts only feed a small tie-breaking term, so on deep reconvergent logic they stop at the
// largest int rather than wrap to a negative count. Counts are never negative.
inline int saturating_add(int a, int b) {
  const uint32_t sum = static_cast<uint32_t>(a) + static_cast<uint32_t>(b);
  return sum > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(sum);
}

// An offer within the tolerance of the current value adds its paths; a better one replaces them.
inline int merged_paths(bool tie, bool better, int count, int paths) {
  return choose(tie, saturating_add(count, paths), choose(better, paths, count));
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

inline int kind_of(int local, bool launches) {
  return local | (launches ? kLaunchBit : 0);
}

// The arrival a connection of the kind offers its sink: a launching driver starts from zero.
inline float candidate_arrival(const NetDelays& delay, int kind, float driver_arrival) {
  if (kind & kLaunchBit)
    return static_cast<float>(delay.block + delay.of[kind]);
  return static_cast<float>(delay.of[kind] + driver_arrival + delay.block);
}

// The required time a connection asks of its driver.
inline float required_through(const NetDelays& delay, int kind, float sink_required) {
  return static_cast<float>(sink_required - delay.of[kind] - delay.block);
}

// One more input connection of a block, met in forward edge order, offers `candidate` with
// `offered` paths; the fold starts from arrival 0 and one path. `most` is the largest count the
// block held.
inline void fold_arrival(float& arrival, int& paths, int& most, float candidate, int offered) {
  const bool tie = std::fabs(arrival - static_cast<double>(candidate)) < kTolerance;
  paths = merged_paths(tie, candidate > arrival, paths, offered);
  most = std::max(most, paths);
  arrival = std::max(arrival, candidate);
}

// A sink keeps the critical delay as its required time: its cap on the new one is infinite.
inline float required_cap(bool driver_is_sink, float asked) {
  return driver_is_sink ? std::numeric_limits<float>::infinity() : asked;
}

// One more fan-out connection of a driver, met in backward edge order, asks `asked` with
// `offered` paths; the fold starts from the critical delay and one path. The path-count tie test
// compares with the driver's arrival time, not its required time: that is the rule the
// path-count term has always been computed with.
inline void fold_required(float& required, int& paths, int& most, float driver_arrival, float asked,
                          float cap, int offered) {
  const bool tie = std::fabs(driver_arrival - static_cast<double>(asked)) < kTolerance;
  paths = merged_paths(tie, asked < required, paths, offered);
  most = std::max(most, paths);
  required = std::min(required, cap);
}

// The slack at an input pin. Tiny and negative slacks are rounding noise on a critical
// connection, so they count as zero.
inline float slack_at(float sink_required, float pin_arrival) {
  const float slack = static_cast<float>(static_cast<double>(sink_required) - pin_arrival);
  return zero_if(slack < kToleranceAsFloat, slack);
}

// The slack a connection leaves at its sink's input, with the arrival at the pin worked out as
// the driver's forward step works it out. A launching driver's arrivals start from zero, as
// bd + d; d + 0 + bd rounds the same.
inline float connection_slack(const NetDelays& delay, int kind, float driver_arrival,
                              float sink_required) {
  const float launched_from = zero_if(kind & kLaunchBit, driver_arrival);
  const float pin_arrival = static_cast<float>(delay.of[kind] + launched_from + delay.block);
  return slack_at(sink_required, pin_arrival);
}

// The count of smallest slacks, met in block order: a slack within the tolerance of the smallest
// adds one, a smaller one starts the count again.
inline void fold_smallest_slack(float& smallest, int& count, float slack) {
  const bool tie = std::fabs(static_cast<double>(slack) - smallest) < kTolerance;
  count += tie;
  if (!tie && slack < smallest) {
    smallest = slack;
    count = 1;
  }
}

} // namespace timing_arithmetic
} // namespace ploxen

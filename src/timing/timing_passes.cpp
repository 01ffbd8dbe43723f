// The two passes of an analysis: arrival times from the sources forward, required times from the
// sinks backward, each a sweep over the edge list recorded in its queue's order. The arithmetic,
// and the order of every comparison against the tolerance, are those of the queue walk.
//
// The sweeps run hundreds of times over hundreds of thousands of edges, and what bounds them is
// the work per edge, so whatever can be is worked out once per step, and the updates are written
// without jumps (branch_free.h).
//
// A per-step value is kept as the float it is and widened where it is compared: GCC 12 at -O2
// and above has been seen to keep the unrounded double of a pair of such values, built in one
// go, in place of the widened floats.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>

#include "timing/branch_free.h"
#include "timing/pass_arithmetic.h"
#include "timing/single_precision_sum.h"
#include "timing/timing_engine.h"

namespace ploxen {

using namespace timing_arithmetic;

namespace {

// Truncation toward zero, with the processor's "integer indefinite" for a value no int holds
// (a conversion the language leaves undefined).
int truncate_to_int(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return INT_MIN;
  return static_cast<int>(value);
}

} // namespace

// Path counts are compared against the sink's arrival time before this connection.
//
// A step's driver is settled before its turn (a source launches at 0 whatever reaches it, and
// any other block is queued only once all its inputs have been seen, so nothing reaches it
// later, not even from itself): its candidate arrival depends only on whether the connection is
// local, and is worked out once per step.
TimingEngine::ForwardResult TimingEngine::forward_pass(const TimingDelays& delays) {
  forward_most_paths_.mark_all();
  const bool levels = sweep_threads() > 1 &&
                      sweeps_by_levels(forward_by_levels_, &TimingEngine::load_forward_levels);
  if (!levels)
    return forward_pass_in_step_order(delays);
  ForwardResult result;
  timed_sweep(forward_choice_, [&](bool by_team) {
    result = by_team ? forward_pass_by_levels(delays) : forward_pass_in_step_order(delays);
  });
  return result;
}

TimingEngine::ForwardResult TimingEngine::forward_pass_in_step_order(const TimingDelays& delays) {
  for (PositionRecord& record : records_)
    record.arrival = {0.0f, 1, 0, record.arrival.cluster};
  const double bd = delays.block_delay;
  const NetDelays net_delay(delays);
  const double connection_delay[2] = {bd + net_delay.of[0], bd + net_delay.of[1]};
  SinglePrecisionSum delay_sum(connection_delay[0], connection_delay[1]);
  ForwardResult result;
  int critical_position = -1; // none yet: the critical block stays block 0
  const int* sinks = forward_sinks_.data();
  const uint8_t* local = forward_local_.data();
  PositionRecord* record = records_.data();
  int edge = 0;
  for (const ForwardStep& step : forward_steps_) {
    float arrival_of[2];
    int paths = 1;
    if (step.launches) {
      arrival_of[0] = candidate_arrival(net_delay, bd, true, 0, 0.0f);
      arrival_of[1] = candidate_arrival(net_delay, bd, true, 1, 0.0f);
    } else {
      const ArrivalState from = record[step.block].arrival;
      arrival_of[0] = candidate_arrival(net_delay, bd, false, 0, from.arrival_time);
      arrival_of[1] = candidate_arrival(net_delay, bd, false, 1, from.arrival_time);
      paths = from.num_paths_from_sources;
    }
    float* pin_arrival = &pin_arrival_time_[step.first_slot];
    for (; edge < step.edges_end; ++edge, ++pin_arrival) {
      __builtin_prefetch(&record[sinks[edge + kLookAhead]]);
      const int is_local = local[edge];
      delay_sum.add(is_local);
      const float arrival = arrival_of[is_local];
      ArrivalState& to = record[sinks[edge]].arrival;
      const float before = to.arrival_time;
      const double arrival_wide = arrival;
      const bool tie = std::fabs(before - arrival_wide) < kTolerance;
      to.num_paths_from_sources =
          merged_paths(tie, arrival > before, to.num_paths_from_sources, paths);
      to.most_paths = std::max(to.most_paths, to.num_paths_from_sources);
      result.max_paths = std::max(result.max_paths, to.num_paths_from_sources);
      to.arrival_time = std::max(before, arrival);
      *pin_arrival = arrival;
      forward_edge_arrival_[edge] = arrival;
      if (raises_critical_delay(arrival, result.critical_delay)) {
        result.critical_delay = arrival;
        critical_position = sinks[edge];
      }
    }
  }
  if (critical_position >= 0)
    result.critical_block = block_at_position_[critical_position];
  result.delay_sum = delay_sum.value();
  result.connections = edge;
  std::fill(edge_chunk_stale_.begin(), edge_chunk_stale_.end(), 1);
  return result;
}

// With a count of threads set from outside every sweep runs on the team.
template <class Sweep> void TimingEngine::timed_sweep(SweepChoice& choice, Sweep&& sweep) {
  if (sweep_threads_set_) {
    sweep(true);
    return;
  }
  const bool by_team = choice.by_team();
  const auto start = std::chrono::steady_clock::now();
  sweep(by_team);
  choice.timed(by_team,
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// An integer accumulation: every step truncates toward zero.
int TimingEngine::sink_arrival_sum() const {
  int sum = 0;
  for (int position : initial_sinks_)
    sum = truncate_to_int(static_cast<double>(sum) + records_[position].arrival.arrival_time);
  return sum;
}

// The tie test compares with the driver's arrival time, not its required time: that is the rule
// the path-count term has always been computed with. A sink keeps the critical delay as its
// required time: its cap on the new required time is infinite.
//
// As in the forward pass, a step's block is normally settled before its turn (a sink never
// changes, and any other block is queued only once all its fan-out has been seen), so its
// required time through a connection is worked out once per step for either kind of connection;
// only an edge from the block to itself (a netlist whose pin lists disagree with its blocks)
// changes it during its turn, and then it is worked out again.
//
// Where the block's required time is final by its turn, its slacks are taken at once: each
// driver's record is at hand, and the arrival at the pin is worked out again from it exactly as
// its forward step did, which is far cheaper than fetching it from the pin's slot. The slacks of
// the other blocks are taken again after the pass.
int TimingEngine::backward_pass(const TimingDelays& delays, float critical_delay) {
  backward_most_paths_.mark_all();
  const bool levels = required_times_can_update_ && sweep_threads() > 1 &&
                      sweeps_by_levels(backward_by_levels_, &TimingEngine::load_backward_levels);
  if (!levels)
    return backward_pass_in_step_order(delays, critical_delay);
  int max_paths = 0;
  timed_sweep(backward_choice_, [&](bool by_team) {
    max_paths = by_team ? backward_pass_by_levels(delays, critical_delay)
                        : backward_pass_in_step_order(delays, critical_delay);
  });
  return max_paths;
}

int TimingEngine::backward_pass_in_step_order(const TimingDelays& delays, float critical_delay) {
  for (PositionRecord& record : records_)
    record.required = {critical_delay, 1, 0, record.required.smallest_slack};
  const double bd = delays.block_delay;
  const NetDelays net_delay(delays);
  constexpr float kNoCap = std::numeric_limits<float>::infinity();
  int max_paths = 0;
  const int* drivers = backward_drivers_.data();
  const uint8_t* code = backward_code_.data();
  PositionRecord* record = records_.data();
  float* slack = input_slack_.data();
  int edge = 0;
  for (const BackwardStep& step : backward_steps_) {
    float required_of[2];
    float cap_of[(kLocalBit | kSinkBit) + 1]; // by the edge code's locality and sink bits
    int paths;
    float own_required;
    auto settle = [&] {
      const RequiredState to = record[step.block].required;
      for (int is_local = 0; is_local < 2; ++is_local) {
        required_of[is_local] = required_through(net_delay, bd, is_local, to.required_time);
        cap_of[is_local] = required_of[is_local];
        cap_of[is_local | kSinkBit] = kNoCap;
      }
      paths = step.is_sink ? 1 : to.num_paths_to_sinks;
      own_required = to.required_time;
    };
    settle();
    float smallest_slack = std::numeric_limits<float>::infinity();
    for (int input = step.first_input; edge < step.edges_end; ++edge, ++input) {
      __builtin_prefetch(&record[drivers[edge + kLookAhead]]);
      const int u = drivers[edge];
      const int edge_code = code[edge];
      const int is_local = edge_code & kLocalBit;
      RequiredState& from = record[u].required;
      const float driver_arrival = record[u].arrival.arrival_time;
      const float required = required_of[is_local];
      const bool tie = std::fabs(driver_arrival - static_cast<double>(required)) < kTolerance;
      const bool tighter = required < from.required_time;
      from.num_paths_to_sinks = merged_paths(tie, tighter, from.num_paths_to_sinks, paths);
      from.most_paths = std::max(from.most_paths, from.num_paths_to_sinks);
      max_paths = std::max(max_paths, from.num_paths_to_sinks);
      from.required_time = std::min(from.required_time, cap_of[edge_code & (kLocalBit | kSinkBit)]);
      if (u == step.block)
        settle();
      slack[input] = connection_slack(net_delay, bd, is_local, edge_code & kLaunchBit,
                                      driver_arrival, own_required);
      smallest_slack = std::min(smallest_slack, slack[input]);
    }
    record[step.block].required.smallest_slack = smallest_slack;
  }
  take_unsettled_slacks();
  return max_paths;
}

// The blocks whose slacks no step could take, once every required time is final.
void TimingEngine::take_unsettled_slacks() {
  for (const int b : unsettled_blocks_) {
    records_[position_of_block_[b]].required.smallest_slack =
        take_slacks(timing_input_begin_[b], timing_input_begin_[b + 1], required_time(b));
  }
}

// Tiny and negative slacks are rounding noise on a critical connection, so they count as zero.
// Returns the smallest of them (a slack that is not a number is passed over).
float TimingEngine::take_slacks(int first_input, int end_input, float required_time) {
  const double required = required_time;
  float smallest = std::numeric_limits<float>::infinity();
  for (int input = first_input; input < end_input; ++input) {
    const float slack = static_cast<float>(required - pin_arrival_time_[input_slot_[input]]);
    input_slack_[input] = zero_if(slack < kToleranceAsFloat, slack);
    smallest = std::min(smallest, input_slack_[input]);
  }
  return smallest;
}

} // namespace ploxen

// The two queue-driven passes of an analysis: arrival times from the sources forward, required
// times from the sinks backward. Each block enters a pass's queue at most once, and each
// connection is visited once per pass, so a combinational loop is simply never entered.
#include <algorithm>
#include <climits>
#include <cmath>

#include "timing/timing_analysis.h"

namespace ploxen {

namespace {

constexpr double kTolerance = 1e-6;

// Path counts only feed a small tie-breaking term, so on deep reconvergent logic they stop at the
// largest int rather than wrap to a negative count.
int saturating_add(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

// Truncation toward zero, with the processor's "integer indefinite" for a value no int holds
// (a conversion the language leaves undefined).
int truncate_to_int(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return INT_MIN;
  return static_cast<int>(value);
}

} // namespace

void TimingAnalysis::reset_pass_state() {
  for (size_t b = 0; b < block_timing_.size(); ++b) {
    BlockTiming& timing = block_timing_[b];
    timing.arrival_time = 0.0f;
    timing.num_paths_from_sources = 1;
    timing.num_paths_to_sinks = 1;
    timing.in_remaining = block_in_count_[b];
    timing.out_remaining = block_out_count_[b];
  }
  block_is_in_distance_q_ = block_is_in_initial_source_q_;
  block_is_in_req_arr_time_q_ = block_is_in_initial_sink_q_;
  std::fill(criticality_.begin(), criticality_.end(), -1.0f);
}

TimingAnalysis::ForwardResult TimingAnalysis::forward_pass(const TimingDelays& delays,
                                                           std::span<const int> cluster_of_block) {
  ForwardResult result;
  const double bd = delays.block_delay;
  int tail = initial_num_sources_in_q_;
  for (int head = 0; head < tail; ++head) {
    const int u = block_has_distance_q_[head];
    const Fanout fanout = fanout_[u];
    const bool launches = block_is_in_initial_source_q_[u] != 0;
    for (int slot = fanout.begin; slot < fanout.end; ++slot) {
      const int v = netlist_.pin_storage[slot];
      const double d = net_delay(delays, cluster_of_block, u, v);
      result.delay_sum = static_cast<float>(static_cast<double>(result.delay_sum) + (bd + d));
      const float arrival = launches ? static_cast<float>(bd + d)
                                     : static_cast<float>(d + block_timing_[u].arrival_time + bd);
      relax_forward(u, v, arrival, result);
      pin_timing_[slot].arrival_time = arrival;
      if (arrival > block_timing_[v].arrival_time)
        block_timing_[v].arrival_time = arrival;
      if (std::fabs(static_cast<double>(arrival) - result.critical_delay) >= kTolerance &&
          arrival > result.critical_delay) {
        result.critical_delay = arrival;
        result.critical_block = v;
      }
      const int remaining = --block_timing_[v].in_remaining;
      if (remaining == 0 && !block_is_in_distance_q_[v]) {
        block_is_in_distance_q_[v] = 1;
        block_has_distance_q_[tail++] = v;
      } else if (remaining < 0) {
        fail(console_.out,
             "ERROR in distance_from_sources, a block has been discoveredmore times than its "
             "number of inputs warrants\n");
      }
      ++result.connections;
    }
  }
  return result;
}

// Path counts against the sink's arrival time before this connection: an arrival within the
// tolerance adds the driver's paths, a later one replaces them.
void TimingAnalysis::relax_forward(int driver, int sink, float arrival, ForwardResult& result) {
  BlockTiming& to = block_timing_[sink];
  const int paths =
      block_is_in_initial_source_q_[driver] != 0 ? 1 : block_timing_[driver].num_paths_from_sources;
  const double gap = static_cast<double>(to.arrival_time) - arrival;
  if (std::fabs(gap) < kTolerance) {
    to.num_paths_from_sources = saturating_add(to.num_paths_from_sources, paths);
  } else if (arrival > to.arrival_time) {
    to.num_paths_from_sources = paths;
  }
  if (to.num_paths_from_sources > result.max_paths)
    result.max_paths = to.num_paths_from_sources;
}

// An integer accumulation: every step truncates toward zero.
int TimingAnalysis::sink_arrival_sum() const {
  int sum = 0;
  for (int i = 0; i < initial_num_sinks_in_q_; ++i) {
    const int sink = block_has_req_arr_time_q_[i];
    sum = truncate_to_int(static_cast<double>(sum) + block_timing_[sink].arrival_time);
  }
  return sum;
}

int TimingAnalysis::backward_pass(const TimingDelays& delays, std::span<const int> cluster_of_block,
                                  float critical_delay) {
  for (BlockTiming& timing : block_timing_)
    timing.required_time = critical_delay;
  int max_paths = 0;
  const double bd = delays.block_delay;
  int tail = initial_num_sinks_in_q_;
  for (int head = 0; head < tail; ++head) {
    const int v = block_has_req_arr_time_q_[head];
    for (int i = timing_input_begin_[v]; i < timing_input_begin_[v + 1]; ++i) {
      const int u = timing_inputs_[i].driver;
      const double d = net_delay(delays, cluster_of_block, u, v);
      const float required = static_cast<float>(block_timing_[v].required_time - d - bd);
      --block_timing_[u].out_remaining;
      relax_backward(u, v, required, max_paths);
      if (!block_is_in_initial_sink_q_[u] && required < block_timing_[u].required_time) {
        block_timing_[u].required_time = required;
      }
      if (block_timing_[u].out_remaining == 0 && !block_is_in_req_arr_time_q_[u]) {
        block_is_in_req_arr_time_q_[u] = 1;
        block_has_req_arr_time_q_[tail++] = u;
      }
    }
  }
  return max_paths;
}

// The tie test compares with the driver's arrival time, not its required time: that is the rule
// the path-count term has always been computed with.
void TimingAnalysis::relax_backward(int driver, int sink, float required, int& max_paths) {
  BlockTiming& from = block_timing_[driver];
  const int paths =
      block_is_in_initial_sink_q_[sink] != 0 ? 1 : block_timing_[sink].num_paths_to_sinks;
  const double gap = static_cast<double>(from.arrival_time) - required;
  if (std::fabs(gap) < kTolerance) {
    from.num_paths_to_sinks = saturating_add(from.num_paths_to_sinks, paths);
  } else if (required < from.required_time) {
    from.num_paths_to_sinks = paths;
  }
  if (from.num_paths_to_sinks > max_paths)
    max_paths = from.num_paths_to_sinks;
}

} // namespace ploxen

// One complete analysis: the passes, then slacks and the figures of the critical-length report.
// The blocks' criticalities, and their order, are left to be worked out when something first asks
// for them: with most seed rules nothing does, and the attraction reads connections, not blocks.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "timing/pass_arithmetic.h"
#include "timing/timing_engine.h"

namespace ploxen {

using timing_arithmetic::kTolerance;

AnalysisSummary TimingEngine::calculate_timing_information(const TimingDelays& delays,
                                                           std::span<const int> cluster_of_block) {
  if (overdiscovered_) {
    fail(console_.out,
         "ERROR in distance_from_sources, a block has been discoveredmore times than its "
         "number of inputs warrants\n");
  }
  refresh_connection_locality(cluster_of_block);
  ForwardResult forward;
  const bool update = can_update(delays) && update_forward(delays, forward);
  if (!update)
    forward = forward_pass(delays);
  const int sink_sum = sink_arrival_sum();
  int backward_paths;
  if (update && required_times_can_update_ &&
      std::bit_cast<uint32_t>(forward.critical_delay) ==
          std::bit_cast<uint32_t>(analysed_critical_delay_) &&
      update_backward(delays, forward.critical_delay)) {
    update_slacks();
    backward_paths = largest_backward_paths();
  } else {
    backward_paths = backward_pass(delays, forward.critical_delay);
    drop_backward_updates();
  }
  forget_changes();
  analysed_ = true;
  analysed_delays_ = delays;
  analysed_critical_delay_ = forward.critical_delay;
  const SlackResult slacks = summarize_slacks();
  basis_ = {true, slacks.largest, static_cast<double>(forward.max_paths) + backward_paths,
            forward.critical_delay};
  criticalities_stale_ = true;
  forget_critical_order();
  indexofcrit_ = 0;
  return {forward.critical_block, forward.critical_delay, slacks.num_smallest,
          static_cast<double>(sink_sum) / initial_num_sinks_in_q_,
          static_cast<double>(forward.delay_sum) / static_cast<double>(forward.connections)};
}

// Small terms that separate equally critical connections: up to 0.01 from the path counts and up
// to 0.0001 from how late the block is. With zero delays the distance term is 0/0 (not a number),
// which then fails every comparison it meets.
TimingEngine::ScalingTerms TimingEngine::scaling_at(int p) const {
  const double paths = static_cast<double>(records_[p].arrival.num_paths_from_sources) +
                       records_[p].required.num_paths_to_sinks;
  return {static_cast<float>(paths * 0.01 / basis_.total_paths),
          static_cast<float>(static_cast<double>(records_[p].arrival.arrival_time) * 0.0001 /
                             basis_.critical_delay)};
}

// A connection's criticality is 1 on a zero-slack connection and falls linearly to 0 at the
// largest slack. This term is part of the arithmetic that produces a criticality, not a stored
// value: it stays in double until the sum is stored.
double TimingEngine::share_of_largest_slack(float slack) const {
  if (!(basis_.largest_slack > kTolerance))
    return 1.0;
  return 1.0 - static_cast<double>(slack) / basis_.largest_slack;
}

// The criticality of a connection with the scaling terms of one of its ends, by position.
float TimingEngine::criticality_through(int input, int position) const {
  const double share = share_of_largest_slack(input_slack_[input]);
  const ScalingTerms terms = scaling_at(position);
  return static_cast<float>(share + terms.paths + terms.distance);
}

// The clustering asks pin by pin, with the net's pin list at hand: the driver is read from it.
float TimingEngine::get_net_pin_forward_criticality(int net, int pin) const {
  const int input = input_of_slot_[pin_slot(net, pin)];
  return input < 0 || !basis_.ready
             ? -1.0f
             : criticality_through(input, position_of_block_[netlist_.driver(net)]);
}

float TimingEngine::get_net_pin_backward_criticality(int net, int pin) const {
  const int input = input_of_slot_[pin_slot(net, pin)];
  return input < 0 || !basis_.ready ? -1.0f
                                    : criticality_through(input, input_owner_position_[input]);
}

// An unclustered block takes the largest backward criticality of its inputs (never one that is
// not a number); clustered blocks and pads keep -1. A connection's backward criticality grows
// with its share of the largest slack, which shrinks as its slack grows, and every step of both
// rounds monotonically; so the largest is the one through the input of smallest slack.
// The clusters are those of the latest analysis, which the connection flags were refreshed from.
void TimingEngine::compute_criticalities() {
  if (!criticalities_stale_)
    return;
  criticalities_stale_ = false;
  auto compute = [this](size_t first, size_t end) {
    for (int b = static_cast<int>(first); b < static_cast<int>(end); ++b)
      criticality_[b] = block_criticality(b, cluster_seen_);
  };
  if (sweep_threads() > 1)
    sweep_team().for_shares(netlist_.blocks.size(), compute);
  else
    compute(0, netlist_.blocks.size());
}

float TimingEngine::block_criticality(int b, std::span<const int> cluster_of_block) const {
  const int first = timing_input_begin_[b];
  if (cluster_of_block[b] != UNCLUSTERED || first >= timing_input_begin_[b + 1])
    return -1.0f;
  const int p = position_of_block_[b];
  const double share = share_of_largest_slack(records_[p].required.smallest_slack);
  const ScalingTerms own = scaling_at(p);
  const float backward = static_cast<float>(share + own.paths + own.distance);
  return backward > -1.0f ? backward : -1.0f;
}

} // namespace ploxen

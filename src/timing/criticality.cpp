// One complete analysis: the passes, then slacks, criticalities, the blocks sorted by
// criticality, and a row of the critical-length report.
#include <cmath>

#include "timing/timing_analysis.h"

namespace ploxen {

namespace {

constexpr double kTolerance = 1e-6;

} // namespace

int TimingAnalysis::calculate_timing_information(const TimingDelays& delays, int num_clusters,
                                                 int num_blocks_clustered,
                                                 std::span<const int> cluster_of_block) {
  reset_pass_state();
  const ForwardResult forward = forward_pass(delays, cluster_of_block);
  const int sink_sum = sink_arrival_sum();
  const int backward_paths = backward_pass(delays, cluster_of_block, forward.critical_delay);
  const SlackResult slacks = compute_slacks();
  compute_scaling_terms(forward.max_paths, backward_paths, forward.critical_delay);
  compute_criticalities(slacks.largest, cluster_of_block);
  heapsort(critindexarray_, criticality_);
  indexofcrit_ = 0;
  write_length_row(num_clusters, num_blocks_clustered, forward, slacks.num_smallest, sink_sum);
  return forward.critical_block;
}

// Tiny and negative slacks are rounding noise on a critical connection, so they count as zero.
TimingAnalysis::SlackResult TimingAnalysis::compute_slacks() {
  SlackResult result;
  for (int b = 0; b < netlist_.num_blocks(); ++b) {
    const double required = block_timing_[b].required_time;
    for (int i = timing_input_begin_[b]; i < timing_input_begin_[b + 1]; ++i) {
      PinTiming& pin = pin_timing_[timing_inputs_[i].slot];
      float slack = static_cast<float>(required - pin.arrival_time);
      if (slack < kTolerance)
        slack = 0.0f;
      pin.slack = slack;
      if (std::fabs(static_cast<double>(slack) - result.smallest) < kTolerance) {
        ++result.num_smallest;
      } else if (slack < result.smallest) {
        result.smallest = slack;
        result.num_smallest = 1;
      }
      if (slack > result.largest)
        result.largest = slack;
    }
  }
  return result;
}

// Small terms that separate equally critical connections: up to 0.01 from the path counts and up
// to 0.0001 from how late the block is. With zero delays the distance term is 0/0 (not a number),
// which then fails every comparison it meets.
void TimingAnalysis::compute_scaling_terms(int forward_paths, int backward_paths,
                                           float critical_delay) {
  const size_t num_blocks = block_timing_.size();
  scaling_value_.resize(num_blocks);
  const double total_paths = static_cast<double>(forward_paths) + backward_paths;
  for (size_t b = 0; b < num_blocks; ++b) {
    const BlockTiming& timing = block_timing_[b];
    const double paths =
        static_cast<double>(timing.num_paths_from_sources) + timing.num_paths_to_sinks;
    scaling_value_[b].paths = static_cast<float>(paths * 0.01 / total_paths);
    scaling_value_[b].distance =
        static_cast<float>(static_cast<double>(timing.arrival_time) * 0.0001 / critical_delay);
  }
}

void TimingAnalysis::compute_criticalities(float largest_slack,
                                           std::span<const int> cluster_of_block) {
  for (int b = 0; b < netlist_.num_blocks(); ++b) {
    const ScalingTerms own = scaling_value_[b];
    const bool unclustered = cluster_of_block[b] == -1;
    for (int i = timing_input_begin_[b]; i < timing_input_begin_[b + 1]; ++i) {
      const TimingInput input = timing_inputs_[i];
      PinTiming& pin = pin_timing_[input.slot];
      const ScalingTerms driver = scaling_value_[input.driver];
      // The slack term is part of the arithmetic that produces a criticality, not a stored
      // value: it stays in double until the sum is stored.
      const double h =
          largest_slack > kTolerance ? 1.0 - static_cast<double>(pin.slack) / largest_slack : 1.0;
      pin.forward_criticality = static_cast<float>(h + driver.paths + driver.distance);
      pin.backward_criticality = static_cast<float>(h + own.paths + own.distance);
      if (unclustered && pin.backward_criticality > criticality_[b]) {
        criticality_[b] = pin.backward_criticality;
      }
    }
  }
}

// A change of cluster number opens a new group of rows, set off by an empty line.
void TimingAnalysis::write_length_row(int num_clusters, int num_blocks_clustered,
                                      const ForwardResult& forward, int num_smallest_slack,
                                      int sink_sum) {
  const int cluster = num_clusters - 1;
  if (cluster != previous_cluster_) {
    length_f_.write("\n");
    previous_cluster_ = cluster;
  }
  length_f_.printf("%7d %7d  %7.2f %7d %8.5f %8.5f\n", cluster, num_blocks_clustered,
                   static_cast<double>(forward.critical_delay), num_smallest_slack,
                   static_cast<double>(sink_sum) / initial_num_sinks_in_q_,
                   static_cast<double>(forward.delay_sum) /
                       static_cast<double>(forward.connections));
}

// Successive calls between two analyses hand out successive blocks of the sorted order.
int TimingAnalysis::get_most_critical_unclustered_block(std::span<const int> cluster_of_block) {
  for (size_t i = indexofcrit_; i < critindexarray_.size(); ++i) {
    const int b = critindexarray_[i];
    if (cluster_of_block[b] == -1) {
      indexofcrit_ = static_cast<int>(i) + 1;
      return b;
    }
  }
  return -1;
}

} // namespace ploxen

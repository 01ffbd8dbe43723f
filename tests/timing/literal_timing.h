// The timing analysis exactly as its rules are written, for comparison with the product: both
// passes walk their queues with membership flags and remaining counts, every per-connection value
// is kept per pin slot, the criticality of every connection is computed, the whole order is
// sorted with the literal heap, and the critical path is walked and written as text. Slow, and
// meant for small netlists.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "netlist/netlist.h"
#include "timing/timing_analysis.h"

namespace ploxen::test {

// The heap sort step by step: 1-based positions holding 1-based element numbers.
std::vector<int> literal_heapsort(const std::vector<float>& value);

class LiteralTiming {
public:
  LiteralTiming(const Netlist& netlist, int lut_size, const ClockNets& is_clock);

  // Returns the critical block, or -1 when the forward walk meets a block too often (the
  // product's run would end there).
  int analyse(const TimingDelays& delays, int num_clusters, int num_blocks_clustered,
              std::span<const int> cluster_of_block);
  // The critical-path walk: appends the text to `path_text` when reporting; returns the result.
  int report_critical_path(const TimingDelays& delays, int critical_path_end, int cluster_size,
                           bool report, std::span<const int> cluster_of_block);
  int get_most_critical_unclustered_block(std::span<const int> cluster_of_block);

  size_t slot(int net, int pin) const {
    return static_cast<size_t>(netlist_.nets[net].first_pin) + pin;
  }

  // Per block.
  std::vector<float> arrival_time, required_time, criticality;
  std::vector<int> num_paths_from_sources, num_paths_to_sinks;
  std::vector<int> net_pin_number; // K + 1 entries per block
  std::vector<uint8_t> is_source, is_sink;
  std::vector<int> in_count, out_count;
  // Per pin slot.
  std::vector<float> pin_arrival_time, pin_slack, forward_criticality, backward_criticality;
  std::vector<int> critindexarray;
  // The two report files as they would read when closed.
  std::string length_text, path_text;

private:
  struct Forward {
    float critical_delay = 0.0f;
    int critical_block = 0;
    float delay_sum = 0.0f;
    long long connections = 0;
    int max_paths = 0;
    bool overdiscovered = false;
  };
  void timing_inputs(const Block& block, int& first, int& last) const;
  double net_delay(const TimingDelays& delays, std::span<const int> clusters, int u, int v) const;
  Forward forward_walk(const TimingDelays& delays, std::span<const int> clusters);
  int backward_walk(const TimingDelays& delays, std::span<const int> clusters, float critical);
  void slacks_and_criticalities(const Forward& forward, int backward_paths,
                                std::span<const int> clusters, int& num_smallest);

  const Netlist& netlist_;
  int lut_size_;
  const ClockNets& is_clock_;
  std::vector<int> sources_, sinks_;
  int indexofcrit_ = 0;
  int previous_cluster_ = -1;
};

} // namespace ploxen::test

// Static timing analysis of the partly clustered netlist, and the two critical-path reports.
#pragma once

#include <span>
#include <vector>

#include "netlist/console.h"
#include "netlist/netlist.h"

namespace ploxen {

struct TimingDelays {
  float block_delay = 0.1f;
  float inter_cluster_net_delay = 1.0f;
  float intra_cluster_net_delay = 0.1f;
};

class TimingAnalysis {
 public:
  // Builds the timing graph over the netlist and opens the two report files
  // ("ploxen_critical_path.echo", "ploxen_critical_length.echo").
  TimingAnalysis(const Netlist& netlist, int lut_size, const std::vector<int>& is_clock,
                 Console& console);

  // A complete analysis under the current clustering; returns the end block of the critical path
  // and appends a row to the critical-length report.
  int calculate_timing_information(const TimingDelays& delays, int num_clusters,
                                   int num_blocks_clustered,
                                   std::span<const int> cluster_of_block);
  // Walks the latest critical path (writing it when `report` is set); 1 when every block on it is
  // clustered, else 0.
  int report_critical_path(const TimingDelays& delays, int critical_path_end, int cluster_size,
                           bool report, std::span<const int> cluster_of_block);

  int get_net_pin_number(int block, int pin) const;
  float get_net_pin_forward_criticality(int net, int pin) const;
  float get_net_pin_backward_criticality(int net, int pin) const;
  int get_most_critical_unclustered_block(std::span<const int> cluster_of_block);

  // Closes the report files (a failed write ends the run).
  void free_path_length_memory();
};

// Fills `index` with 0..n-1 ordered by non-increasing `value`, with the heap's order among ties.
void heapsort(std::span<int> index, std::span<const float> value);

}  // namespace ploxen

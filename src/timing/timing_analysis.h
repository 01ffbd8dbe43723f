// Static timing analysis of the partly clustered netlist: what the clustering asks of it and what
// the reports and tests may read. The graph is built once, when the analysis is made; each
// analysis then finds every block's arrival and required time under the current clustering, the
// slack of every connection and, from the slacks, the criticalities the clustering steers by.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "netlist/netlist.h"
#include "support/console.h"
#include "timing/timing_delays.h"

namespace ploxen {

class TimingEngine; // timing_engine.h, private to this folder

// What one analysis found, for the critical-length report.
struct AnalysisSummary {
  int critical_block = 0;          // where the critical path ends
  float critical_delay = 0.0f;     // its arrival time there
  int num_smallest_slack = 0;      // connections whose slack is the smallest
  double average_sink_arrival = 0; // over the sinks
  double average_connection_delay = 0;
};

// The critical path, walked from its end back to a source, each time through the input of highest
// forward criticality.
struct CriticalPath {
  struct Step {
    int block;
    float arrival_time;
    int cluster;              // the block's cluster number
    int net_in = OPEN;        // the net the walk continued through, OPEN on the last step
    float criticality = 0.0f; // that net's forward criticality at the block
  };
  std::vector<Step> steps;
  int clusterable_blocks = 0;  // steps on logic blocks
  int clusters = 0;            // clusters the path passes through
  int external_nets = 0;       // connections between different clusters
  bool fully_clustered = true; // no block on it is unclustered
};

class TimingAnalysis {
public:
  TimingAnalysis(const Netlist& netlist, const ClockNets& is_clock, Console& console);
  ~TimingAnalysis();
  TimingAnalysis(const TimingAnalysis&) = delete;
  TimingAnalysis& operator=(const TimingAnalysis&) = delete;

  // A complete analysis under the current clustering.
  AnalysisSummary calculate_timing_information(const TimingDelays& delays,
                                               std::span<const int> cluster_of_block);
  // The latest analysis's critical path, from `critical_path_end`.
  CriticalPath critical_path(int critical_path_end, std::span<const int> cluster_of_block);

  // A block's pin's position in its net's pin list (-1 for an unconnected pin).
  int get_net_pin_number(int block, int pin) const;
  // A pin that is no timing input, and any pin before the first analysis, has -1.
  float get_net_pin_forward_criticality(int net, int pin) const;
  float get_net_pin_backward_criticality(int net, int pin) const;
  int get_most_critical_unclustered_block(std::span<const int> cluster_of_block);

  // A whole sweep of a large netlist with wide levels shares each level of blocks among a few
  // threads; the values are the same as from one thread. The number follows the netlist's size
  // and shape unless set here (1: a single thread, in step order); then levels of fewer than
  // `narrow_level` blocks are folded by one thread of the team.
  void set_sweep_threads(int threads, int narrow_level = 0);

  // What the latest analysis left behind, for inspection.
  float arrival_time(int block) const;
  float required_time(int block) const;
  int num_paths_from_sources(int block) const;
  int num_paths_to_sinks(int block) const;
  float criticality(int block) const;
  float pin_arrival_time(int net, int pin) const;
  float pin_slack(int net, int pin) const;
  std::span<const int> blocks_by_criticality(); // decreasing; sorted on demand
  bool is_source(int block) const;
  bool is_sink(int block) const;
  int block_in_count(int block) const;
  int block_out_count(int block) const;

private:
  std::unique_ptr<TimingEngine> engine_;
};

} // namespace ploxen

// Static timing analysis of the partly clustered netlist: what the clustering asks of it and what
// the reports and tests may read. The graph is built once, when the analysis is made; each
// analysis then finds every block's arrival and required time under the current clustering, the
// slack of every connection and, from the slacks, the criticalities the clustering steers by.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "netlist/netlist.h"
#include "support/console.h"
#include "timing/timing_delays.h"

namespace ploxen {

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

// How the analyses so far ran their passes, for the benchmarks: no output of a run reads it. A
// whole sweep folds every block; an update folds the blocks its changes reach; an update that
// gave way is followed by a whole sweep of the same pass, and both are counted.
struct PassCounts {
  int64_t sweeps = 0;           // whole sweeps
  int64_t updates = 0;          // updates of the previous analysis that went through
  int64_t abandoned = 0;        // updates that gave way to a sweep
  int64_t swept_blocks = 0;     // blocks folded by the whole sweeps
  int64_t updated_blocks = 0;   // by the updates that went through
  int64_t abandoned_blocks = 0; // by those that gave way
  double sweep_seconds = 0;     // wall time in the whole sweeps
  double update_seconds = 0;    // in the updates that went through
  double abandoned_seconds = 0; // in those that gave way
};
struct AnalysisCounts {
  int64_t analyses = 0;
  int64_t blocks = 0; // the blocks one whole sweep folds
  double seconds = 0; // wall time in the analyses, everything included
  PassCounts forward;
  PassCounts backward;
};

// The face of the analysis. The engine behind it (timing_engine.h, private to this folder) is
// the one implementation: it is made by make_timing_analysis, and its public members of these
// names are these calls, so no call passes through a layer of its own.
class TimingAnalysis {
public:
  virtual ~TimingAnalysis();
  TimingAnalysis(const TimingAnalysis&) = delete;
  TimingAnalysis& operator=(const TimingAnalysis&) = delete;

  // A complete analysis under the current clustering.
  virtual AnalysisSummary calculate_timing_information(const TimingDelays& delays,
                                                       std::span<const int> cluster_of_block) = 0;
  // The latest analysis's critical path, from `critical_path_end`.
  virtual CriticalPath critical_path(int critical_path_end,
                                     std::span<const int> cluster_of_block) = 0;

  // A block's pin's position in its net's pin list (-1 for an unconnected pin).
  virtual int get_net_pin_number(int block, int pin) const = 0;
  // A pin that is no timing input, and any pin before the first analysis, has -1.
  virtual float get_net_pin_forward_criticality(int net, int pin) const = 0;
  virtual float get_net_pin_backward_criticality(int net, int pin) const = 0;
  virtual int get_most_critical_unclustered_block(std::span<const int> cluster_of_block) = 0;

  // A whole sweep of a large netlist with wide levels shares each level of blocks among a few
  // threads; the values are the same as from one thread. The number follows the netlist's size
  // and shape unless set here (1: a single thread, in step order); then levels of fewer than
  // `narrow_level` blocks are folded by one thread of the team.
  virtual void set_sweep_threads(int threads, int narrow_level = 0) = 0;
  // After the first analysis the forward pass updates the previous one or sweeps the whole
  // netlist, whichever has been faster on a large netlist (`timed`; on a small one it updates);
  // `always` and `never` fix the choice (for tests and benchmarks). The values are the same.
  enum class ForwardUpdates : uint8_t { timed, always, never };
  virtual void set_forward_updates(ForwardUpdates rule) = 0;

  // What the latest analysis left behind, for inspection.
  virtual float arrival_time(int block) const = 0;
  virtual float required_time(int block) const = 0;
  virtual int num_paths_from_sources(int block) const = 0;
  virtual int num_paths_to_sinks(int block) const = 0;
  virtual float criticality(int block) const = 0;
  virtual float pin_arrival_time(int net, int pin) const = 0;
  virtual float pin_slack(int net, int pin) const = 0;
  virtual std::span<const int> blocks_by_criticality() = 0; // decreasing; sorted on demand
  virtual bool is_source(int block) const = 0;
  virtual bool is_sink(int block) const = 0;
  virtual int block_in_count(int block) const = 0;
  virtual int block_out_count(int block) const = 0;
  // A diagnostic: how the analyses so far ran.
  virtual const AnalysisCounts& analysis_counts() const = 0;

protected:
  TimingAnalysis() = default;
};

// The analysis of this netlist, its graph built and nothing analysed yet.
std::unique_ptr<TimingAnalysis> make_timing_analysis(const Netlist& netlist,
                                                     const ClockNets& is_clock, Console& console);

} // namespace ploxen

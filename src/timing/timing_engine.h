// The machinery behind TimingAnalysis (timing_analysis.h), private to this folder: the parts of
// an analysis put together. The graph is settled once; the values are shared by the forms of
// the passes, which are tried in turn (an update of the previous analysis, a sweep by levels on
// the team, the sweep in step order); the criticalities are read from what the passes leave.
#pragma once

#include <span>

#include "netlist/netlist.h"
#include "support/console.h"
#include "timing/connection_kinds.h"
#include "timing/critical_path_walk.h"
#include "timing/criticalities.h"
#include "timing/forward_form_choice.h"
#include "timing/incremental_update.h"
#include "timing/level_sweep.h"
#include "timing/step_order_sweep.h"
#include "timing/timing_analysis.h"

namespace ploxen {

// The calls of TimingAnalysis are the public members of the same names below.
class TimingEngine final : public TimingAnalysis {
public:
  TimingEngine(const Netlist& netlist, const ClockNets& is_clock, Console& console);

  AnalysisSummary calculate_timing_information(const TimingDelays& delays,
                                               std::span<const int> cluster_of_block) override;
  CriticalPath critical_path(int critical_path_end,
                             std::span<const int> cluster_of_block) override {
    return walk_.walk(*this, graph_, critical_path_end, cluster_of_block);
  }

  int get_net_pin_number(int block, int pin) const override { return graph_.net_pin(block, pin); }
  float get_net_pin_forward_criticality(int net, int pin) const override {
    return criticalities_.forward_criticality(net, pin);
  }
  float get_net_pin_backward_criticality(int net, int pin) const override {
    return criticalities_.backward_criticality(net, pin);
  }
  int get_most_critical_unclustered_block(std::span<const int> cluster_of_block) override {
    return criticalities_.most_critical_unclustered_block(cluster_of_block);
  }
  void set_sweep_threads(int threads, int narrow_level = 0) override {
    team_.set(threads, narrow_level);
  }

  void set_forward_updates(ForwardUpdates rule) override { forward_updates_ = rule; }

  float arrival_time(int block) const override { return arrival(block).arrival_time; }
  float required_time(int block) const override { return required(block).required_time; }
  int num_paths_from_sources(int block) const override {
    return arrival(block).num_paths_from_sources;
  }
  int num_paths_to_sinks(int block) const override { return required(block).num_paths_to_sinks; }
  float criticality(int block) const override { return criticalities_.of_block(block); }
  float pin_arrival_time(int net, int pin) const override {
    return values_.pin_arrival_time[graph_.pin_slot(net, pin)];
  }
  float pin_slack(int net, int pin) const override {
    const int input = graph_.inputs.of_slot[graph_.pin_slot(net, pin)];
    return input < 0 ? -1.0f : values_.input_slack[input];
  }
  std::span<const int> blocks_by_criticality() override {
    return criticalities_.blocks_by_criticality();
  }
  bool is_source(int block) const override { return graph_.is_source[block] != 0; }
  bool is_sink(int block) const override { return graph_.is_sink[block] != 0; }
  int block_in_count(int block) const override { return graph_.block_in_count(block); }
  int block_out_count(int block) const override { return graph_.block_out_count(block); }
  const AnalysisCounts& analysis_counts() const override { return counts_; }

private:
  const ArrivalState& arrival(int block) const {
    return values_.arrivals[graph_.position_of_block[block]];
  }
  const RequiredState& required(int block) const {
    return values_.requireds[graph_.position_of_block[block]];
  }
  // The phases of one analysis, in order (timing_engine.cpp).
  void check_graph() const;
  const DelayModel& model_of(const TimingDelays& delays) const;
  bool can_update(const TimingDelays& delays) const;
  ForwardResult forward_pass(const NetDelays& delay, bool updating, bool& changes_marked);
  void sweep_forward(const NetDelays& delay, ForwardResult& result);
  int sink_arrival_sum() const;
  int backward_pass(const NetDelays& delay, float critical_delay, bool changes_marked);
  // Run a pass's form and count it (the timing and counts of AnalysisCounts).
  template <class Update> bool counted_update(PassCounts& counts, Update&& update);
  template <class Sweep> void counted_sweep(PassCounts& counts, Sweep&& sweep);
  void remember(const TimingDelays& delays, const DelayModel& model, float critical_delay);

  Console& console_;
  const TimingGraph graph_;
  TimingValues values_;
  SweepTeam team_;
  const PassSubject subject_;
  LevelUses level_uses_;
  ConnectionKinds kinds_;
  StepOrderSweep step_order_;
  LevelSweep levels_;
  IncrementalUpdate update_;
  ForwardFormChoice forward_form_;
  ForwardUpdates forward_updates_ = ForwardUpdates::timed;
  Criticalities criticalities_;
  CriticalPathWalk walk_;
  bool analysed_ = false;
  TimingDelays analysed_delays_;
  AnalysisCounts counts_;
};

} // namespace ploxen

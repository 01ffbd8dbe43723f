#include "timing/timing_analysis.h"

#include "timing/timing_engine.h"

namespace ploxen {

TimingAnalysis::TimingAnalysis(const Netlist& netlist, const ClockNets& is_clock, Console& console)
    : engine_(std::make_unique<TimingEngine>(netlist, is_clock, console)) {}

TimingAnalysis::~TimingAnalysis() = default;

AnalysisSummary
TimingAnalysis::calculate_timing_information(const TimingDelays& delays,
                                             std::span<const int> cluster_of_block) {
  return engine_->calculate_timing_information(delays, cluster_of_block);
}

CriticalPath TimingAnalysis::critical_path(int critical_path_end,
                                           std::span<const int> cluster_of_block) {
  return engine_->critical_path(critical_path_end, cluster_of_block);
}

int TimingAnalysis::get_net_pin_number(int block, int pin) const {
  return engine_->get_net_pin_number(block, pin);
}
float TimingAnalysis::get_net_pin_forward_criticality(int net, int pin) const {
  return engine_->get_net_pin_forward_criticality(net, pin);
}
float TimingAnalysis::get_net_pin_backward_criticality(int net, int pin) const {
  return engine_->get_net_pin_backward_criticality(net, pin);
}
int TimingAnalysis::get_most_critical_unclustered_block(std::span<const int> cluster_of_block) {
  return engine_->get_most_critical_unclustered_block(cluster_of_block);
}
void TimingAnalysis::set_sweep_threads(int threads, int narrow_level) {
  engine_->set_sweep_threads(threads, narrow_level);
}

float TimingAnalysis::arrival_time(int block) const {
  return engine_->arrival_time(block);
}
float TimingAnalysis::required_time(int block) const {
  return engine_->required_time(block);
}
int TimingAnalysis::num_paths_from_sources(int block) const {
  return engine_->num_paths_from_sources(block);
}
int TimingAnalysis::num_paths_to_sinks(int block) const {
  return engine_->num_paths_to_sinks(block);
}
float TimingAnalysis::criticality(int block) const {
  return engine_->criticality(block);
}
float TimingAnalysis::pin_arrival_time(int net, int pin) const {
  return engine_->pin_arrival_time(net, pin);
}
float TimingAnalysis::pin_slack(int net, int pin) const {
  return engine_->pin_slack(net, pin);
}
std::span<const int> TimingAnalysis::blocks_by_criticality() {
  return engine_->blocks_by_criticality();
}
bool TimingAnalysis::is_source(int block) const {
  return engine_->is_source(block);
}
bool TimingAnalysis::is_sink(int block) const {
  return engine_->is_sink(block);
}
int TimingAnalysis::block_in_count(int block) const {
  return engine_->block_in_count(block);
}
int TimingAnalysis::block_out_count(int block) const {
  return engine_->block_out_count(block);
}

} // namespace ploxen

#include "timing/timing_analysis.h"

namespace ploxen {

// Placeholders until the timing analysis lands.
TimingAnalysis::TimingAnalysis(const Netlist&, int, const std::vector<int>&, Console&) {}
int TimingAnalysis::calculate_timing_information(const TimingDelays&, int, int, std::span<const int>) { return 0; }
int TimingAnalysis::report_critical_path(const TimingDelays&, int, int, bool, std::span<const int>) { return 0; }
int TimingAnalysis::get_net_pin_number(int, int) const { return 0; }
float TimingAnalysis::get_net_pin_forward_criticality(int, int) const { return 0; }
float TimingAnalysis::get_net_pin_backward_criticality(int, int) const { return 0; }
int TimingAnalysis::get_most_critical_unclustered_block(std::span<const int>) { return -1; }
void TimingAnalysis::free_path_length_memory() {}
void heapsort(std::span<int>, std::span<const float>) {}

}  // namespace ploxen

/*
 * Builds the engine behind the abstract interface, sparing callers its header.
 */
#include "timing/timing_analysis.h"

#include "timing/timing_engine.h"

namespace ploxen {

TimingAnalysis::~TimingAnalysis() = default;

std::unique_ptr<TimingAnalysis> make_timing_analysis(const Netlist& netlist,
                                                     const ClockNets& is_clock, Console& console) {
  // The engine keeps references, so all three arguments must outlive it.
  return std::make_unique<TimingEngine>(netlist, is_clock, console);
}

} // namespace ploxen

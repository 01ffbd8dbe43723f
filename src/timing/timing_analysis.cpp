#include "timing/timing_analysis.h"

namespace ploxen {

// make_timing_analysis is with the one implementation, in timing_engine.cpp.
TimingAnalysis::~TimingAnalysis() = default;

} // namespace ploxen

// ploxen-check's machine-readable report (-report_json): the design, the architecture checked
// against, the verdict with the cluster counts, and the time and memory of each stage.
#pragma once

#include <string>

#include "check/check_params.h"
#include "check/packed_design.h"
#include "support/console.h"
#include "support/stage_clock.h"

namespace ploxen::check {

struct CheckVerdict {
  bool passed = false;
  int violations = 0;
  const CheckStats& stats;
};

// Everything but the "time" object depends only on the check's inputs.
std::string check_report_json(const CheckParams& params, const PackedDesign& design,
                              const CheckVerdict& verdict, const StageClock& clock);

// Writes the report when -report_json names a file; a failure is the usual write error.
void write_check_report(const CheckParams& params, const PackedDesign& design,
                        const CheckVerdict& verdict, const StageClock& clock, Console& console);

} // namespace ploxen::check

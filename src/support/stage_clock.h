// Wall time and peak memory of a run and of each of its stages, for the run reports. These are
// the only figures of a report that differ from one run to the next.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/json_writer.h"

namespace ploxen {

// The process's peak resident memory so far, in bytes (0 where the system does not say).
int64_t peak_memory_bytes();

class StageClock {
public:
  struct Stage {
    std::string name;
    double wall_seconds;
    int64_t peak_memory_bytes; // of the process, at the end of the stage
  };

  StageClock();
  // Ends the stage that began at the previous call (or when the clock was made).
  void end_stage(const std::string& name);
  double total_seconds() const;
  const std::vector<Stage>& stages() const { return stages_; }

  // The "time" object of a report: the whole run so far and each stage.
  void write(JsonWriter& json) const;

private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_;
  Clock::time_point stage_start_;
  std::vector<Stage> stages_;
};

} // namespace ploxen

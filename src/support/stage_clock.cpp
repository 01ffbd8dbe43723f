/*
 * Splits a run into back-to-back stages on a steady clock and writes them, with the running total,
 * as JSON.
 */
#include "support/stage_clock.h"

#include <sys/resource.h>

namespace ploxen {

int64_t peak_memory_bytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0)
    return 0;
  return static_cast<int64_t>(usage.ru_maxrss) * 1024; // Linux reports kilobytes
}

StageClock::StageClock() : start_(Clock::now()), stage_start_(start_) {}

void StageClock::end_stage(const std::string& name) {
  // One reading both closes this stage and opens the next, so no time is lost between them: calls
  // at 2 s and 5 s record 2 and 3.
  const Clock::time_point now = Clock::now();
  stages_.push_back(
      {name, std::chrono::duration<double>(now - stage_start_).count(), peak_memory_bytes()});
  stage_start_ = now;
}

double StageClock::total_seconds() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

// Time since the last end_stage counts in the total but in no stage, so the stages may add up to
// less.
void StageClock::write(JsonWriter& json) const {
  json.begin_object("time");
  json.value("wall_seconds", total_seconds());
  json.value("peak_memory_bytes", peak_memory_bytes());
  json.begin_array("stages");
  for (const Stage& stage : stages_) {
    json.begin_object();
    json.value("name", stage.name);
    json.value("wall_seconds", stage.wall_seconds);
    json.value("peak_memory_bytes", stage.peak_memory_bytes);
    json.end_object();
  }
  json.end_array();
  json.end_object();
}

} // namespace ploxen

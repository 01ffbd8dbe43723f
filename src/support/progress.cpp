/*
 * Redraws one line in place by carriage return, only when the whole percentage changes, and blanks
 * it on destruction.
 */
#include "support/progress.h"

#include <algorithm>

namespace ploxen {

Progress::Progress(Console& console, const char* stage, int64_t total)
    : console_(console), stage_(stage), total_(std::max<int64_t>(total, 1)) {
  update(0);
}

Progress::~Progress() {
  if (!console_.show_progress || shown_percent_ < 0)
    return;
  // Clear the line so that whatever comes next starts clean.
  console_.err << '\r' << std::string(40, ' ') << '\r';
  console_.err.flush();
}

void Progress::show(int64_t done) {
  // The constructor keeps total_ at least 1, so this never divides by zero; 50 of 200 gives 25.
  int percent = static_cast<int>(std::clamp<int64_t>(done * 100 / total_, 0, 100));
  if (percent == shown_percent_)
    return;
  shown_percent_ = percent;
  print(console_.err, "\r%-24s %3d%%", stage_, percent);
  console_.err.flush();
}

} // namespace ploxen

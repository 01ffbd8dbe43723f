// One updating line on standard error ("Clustering  42%") while a long stage runs. It is shown
// only when standard error is a terminal, so scripts, standard output and files never see it.
#pragma once

#include <cstdint>

#include "support/console.h"

namespace ploxen {

class Progress {
public:
  Progress(Console& console, const char* stage, int64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void update(int64_t done) {
    if (console_.show_progress)
      show(done);
  }

private:
  void show(int64_t done);

  Console& console_;
  const char* stage_;
  int64_t total_;
  int shown_percent_ = -1;
};

} // namespace ploxen

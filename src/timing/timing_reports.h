// The two report files of a timing-driven run: the critical path at chosen moments, and a row of
// path lengths after every analysis. The caller opens them before the clustering and closes them
// when the run's other files are written.
#pragma once

#include "support/console.h"
#include "support/file_io.h"

namespace ploxen {

struct TimingReports {
  // Opens "ploxen_critical_path.echo", then "ploxen_critical_length.echo" with its header.
  explicit TimingReports(Console& console);
  // A failed write ends the run.
  void close();

  OutputFile critical_path;
  OutputFile critical_length;
};

} // namespace ploxen

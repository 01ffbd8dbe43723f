// The two report files of a timing-driven run: the critical path at chosen moments, and a row of
// path lengths after every analysis. The caller opens them before the clustering, writes what
// the analyses return, and closes them when the run's other files are written.
#pragma once

#include <string>
#include <vector>

#include "netlist/netlist.h"
#include "support/console.h"
#include "support/file_io.h"
#include "timing/timing_analysis.h"
#include "timing/timing_delays.h"

namespace ploxen {

// What a critical-path report showed: the delay of the analysis it followed and the path.
struct ReportedPath {
  float delay = 0.0f;
  int blocks = 0;
  int clusters = 0;
  int external_nets = 0;
};

class TimingReports {
public:
  // Opens "ploxen_critical_path.echo", then "ploxen_critical_length.echo" with its header, each
  // name after `prefix` (a directory ending in "/", or nothing for the working directory).
  explicit TimingReports(Console& console, const std::string& prefix = {});

  // One row of the critical-length report; a change of cluster number opens a new group of rows.
  void write_length_row(int num_clusters, int num_blocks_clustered, const AnalysisSummary& summary);
  void write_critical_path(const Netlist& netlist, const TimingDelays& delays,
                           const CriticalPath& path, int cluster_size);

  // A failed write ends the run.
  void close();

  // Every critical path written so far, in order.
  const std::vector<ReportedPath>& reported_paths() const { return reported_; }

private:
  OutputFile critical_path_;
  OutputFile critical_length_;
  int previous_cluster_ = -1; // cluster number of the latest critical-length row
  float latest_delay_ = 0.0f; // critical delay of the latest analysis
  std::vector<ReportedPath> reported_;
};

} // namespace ploxen

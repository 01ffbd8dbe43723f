// The two report files of a timing-driven run: the critical path at chosen moments, and a row of
// path lengths after every analysis. The caller opens them before the clustering, writes what
// the analyses return, and closes them when the run's other files are written.
//
// The files can also be opened later than the writing starts (the clustering runs while the net
// metrics are still being computed, and the files must not appear before those are written):
// what is written meanwhile is kept, and goes to the files, in the order and pieces it was
// written in, when they are opened, so that each file receives it as it would have had it been
// open from the start, a failing write included.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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
  // Keeps everything written until open().
  struct Held {};
  TimingReports(Console& console, const std::string& prefix, Held);
  // Opens both files as the first constructor does and writes out what was kept.
  void open();

  // One row of the critical-length report; a change of cluster number opens a new group of rows.
  void write_length_row(int num_clusters, int num_blocks_clustered, const AnalysisSummary& summary);
  void write_critical_path(const Netlist& netlist, const TimingDelays& delays,
                           const CriticalPath& path, int cluster_size);

  // A failed write ends the run.
  void close();

  // Every critical path written so far, in order.
  const std::vector<ReportedPath>& reported_paths() const { return reported_; }

private:
  enum Report : char { path_report, length_report };
  void write(Report report, std::string_view text);
  void write_length_header();

  Console& console_;
  std::string prefix_;
  std::optional<OutputFile> critical_path_;
  std::optional<OutputFile> critical_length_;
  std::vector<std::pair<Report, std::string>> held_; // written before open(), in order
  int previous_cluster_ = -1; // cluster number of the latest critical-length row
  float latest_delay_ = 0.0f; // critical delay of the latest analysis
  std::vector<ReportedPath> reported_;
};

} // namespace ploxen

// The machine-readable report of a run (-report_json): the netlist, the settings in effect, the
// results printed on standard output, and the time and memory of each stage.
#pragma once

#include <optional>
#include <string>

#include "cluster/cluster_check.h"
#include "driver/options.h"
#include "driver/unclustered_stats.h"
#include "netlist/netlist.h"
#include "output/output_figures.h"
#include "support/console.h"
#include "support/stage_clock.h"
#include "timing/timing_reports.h"

namespace ploxen {

// Counts of the netlist as read and after packing.
struct NetlistCounts {
  std::string model;
  int inputs = 0;
  int outputs = 0;
  int luts = 0;
  int latches = 0;
  int blocks_read = 0;
  int nets_read = 0;
  int logic_blocks = 0; // after packing
  int nets = 0;         // after packing and compression
};

// What the stages hand over as they finish; the clustered or the unclustered part is filled.
struct RunRecord {
  StageClock clock;
  NetlistCounts netlist;
  std::optional<UnclusteredStatistics> unclustered;
  std::optional<ClusterStatistics> clusters;
  std::optional<OutputStatistics> output;
  std::optional<ReportedPath> first_critical_path; // before any clustering
  std::optional<ReportedPath> critical_path;       // of the final clustering
};

NetlistCounts count_netlist_as_read(const Netlist& netlist);

// The report's text; everything but the "time" object depends only on the run's inputs.
std::string run_report_json(const Options& options, const RunRecord& record);

// Writes the report when -report_json names a file and standard output has not failed; the report
// of a run that fails is written by settle_run.
void write_run_report(const Options& options, const RunRecord& record, Console& console);

} // namespace ploxen

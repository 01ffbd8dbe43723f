// The order of what a user can see is part of the program's behaviour: which file is opened,
// written or reported as failing first, and where each message falls on standard output. It is
//   1. the BLIF file is read and checked; then the activity file;
//   2. "input.echo"; packing and compression;
//   3. the clock nets are marked, "After packing to LUT+FF Logic Blocks" is printed;
//   4. without clustering: the unclustered statistics;
//      with clustering: the clusterer's checks and "Average Density", the two net-metric files
//      (their directories made, opened and written, kept open), the two timing reports (opened,
//      when timing-driven), the clustering with its analyses, the consistency check and the
//      clustering statistics;
//   5. the ".net" file with the output statistics, the activity file, the function file;
//   6. with clustering: the net-metric files are closed, then the timing reports;
//   7. "Netlist conversion complete."
//
// The net metrics and the clustering do not depend on each other, so the clustering runs while the
// metrics are computed; it is kept from showing anything meanwhile (its timing reports are held,
// what it prints is kept aside, a failure waits), and once the metric files are written
// everything it held follows in the order above.
#include "driver/pipeline.h"

#include <exception>
#include <optional>
#include <span>
#include <sstream>

#include "activity/activity_reader.h"
#include "activity/activity_writer.h"
#include "cluster/clustering.h"
#include "cluster/indexed_search.h"
#include "driver/report_dir.h"
#include "driver/unclustered_stats.h"
#include "metrics/net_metrics.h"
#include "netlist/blif_reader.h"
#include "netlist/echo.h"
#include "netlist/packing.h"
#include "output/function_writer.h"
#include "output/netlist_writer.h"
#include "support/file_io.h"
#include "support/progress.h"
#include "timing/timing_reports.h"

namespace ploxen {

namespace {

// The three files every run writes; `clusters` is null on a run without clustering (and
// `clusters_spanned` then empty). The activity file reports the nets that the ".net" file leads
// between clusters, so it is written second. Returns the output statistics of a clustered run.
std::optional<OutputStatistics> write_outputs(const Netlist& netlist, const Options& options,
                                              const ClusterMap* clusters,
                                              std::span<const int> clusters_spanned,
                                              const ClockNets& is_clock, Console& console) {
  const ArchitectureParams& arch = options.arch;
  NetlistWriteResult written = output_clustering(netlist, clusters, clusters_spanned, arch,
                                                 is_clock, options.outputs.net_file, console);
  output_activities(netlist, arch.global_clocks, is_clock, written.intercluster,
                    options.outputs.activity_out, console);
  output_functions(netlist, options.outputs.function_out, console);
  return std::move(written.statistics);
}

void end_stage(RunRecord* record, const char* name) {
  if (record != nullptr)
    record->clock.end_stage(name);
}

} // namespace

Netlist read_blif_and_activity(const std::string& blif_file, const std::string& activity_file,
                               int lut_size, Console& console) {
  BlifNetlist read = read_blif(blif_file, lut_size, console);
  if (!activity_file.empty())
    read_activity(read.netlist, read.net_names, activity_file, console);
  return std::move(read.netlist);
}

ClusterResult cluster_and_write(const Netlist& netlist, const Options& options,
                                const ClockNets& is_clock, CandidateSearch& search,
                                Console& console, RunRecord* record) {
  const ArchitectureParams& arch = options.arch;
  ClusterState state = start_clustering(netlist, arch, options.cluster, is_clock, search, console);
  end_stage(record, "cluster_setup");

  const std::string metric_base =
      in_report_dir(options.outputs, "outp/" + metric_file_base(options.blif_file));
  create_parent_directories(metric_base);
  OutputFile distances(metric_base + ".out", console, OutputFile::Publish::whole);
  OutputFile search_limits(metric_base + ".out1", console, OutputFile::Publish::whole);
  std::optional<TimingReports> reports;
  ClusterResult result;
  {
    NetMetricsInBackground metrics(netlist);
    if (options.cluster.timing_driven)
      reports.emplace(console, in_report_dir(options.outputs, ""), TimingReports::Held{});
    std::ostringstream held_out;
    Console held{held_out, console.err, console.show_progress};
    std::exception_ptr clustering_failure;
    try {
      result = cluster_netlist(netlist, arch, options.cluster, options.delays, is_clock, state,
                               search, reports ? &*reports : nullptr, held);
    } catch (...) {
      clustering_failure = std::current_exception();
    }
    {
      Progress progress(console, "Net metrics", 1);
      metrics.write(distances, search_limits);
    }
    // The stage runs beside the clustering: it ends when both have.
    end_stage(record, "net_metrics");
    if (reports)
      reports->open();
    console.out << held_out.str();
    if (clustering_failure)
      std::rethrow_exception(clustering_failure);
  }
  print_cluster_statistics(netlist, result.statistics, console);
  end_stage(record, "cluster");

  std::optional<OutputStatistics> statistics =
      write_outputs(netlist, options, &result.clusters, result.clusters_spanned, is_clock, console);
  distances.close();
  search_limits.close();
  if (reports)
    reports->close();
  end_stage(record, "write");
  if (record != nullptr) {
    record->clusters = result.statistics;
    record->output = statistics;
    if (reports && !reports->reported_paths().empty()) {
      record->first_critical_path = reports->reported_paths().front();
      record->critical_path = reports->reported_paths().back();
    }
  }
  return result;
}

void run_pipeline(const Options& options, Console& console) {
  const ArchitectureParams& arch = options.arch;
  RunRecord record;
  Netlist netlist =
      read_blif_and_activity(options.blif_file, options.activity_in, options.lut_size, console);
  record.netlist = count_netlist_as_read(netlist);
  end_stage(&record, "read");
  echo_input(netlist, options.blif_file, in_report_dir(options.outputs, "input.echo"), console);
  end_stage(&record, "echo");
  pack_luts_and_ffs(netlist);
  compress_netlist(netlist);

  ClockNets is_clock = mark_clock_nets(netlist, arch.global_clocks, console);
  print(console.out, "\nAfter packing to LUT+FF Logic Blocks:\n");
  print(console.out, "LUT+FF Logic Blocks: %d.  Total Nets: %d.\n", netlist.num_logic_blocks(),
        netlist.num_nets());
  record.netlist.logic_blocks = netlist.num_logic_blocks();
  record.netlist.nets = netlist.num_nets();
  end_stage(&record, "pack");

  if (options.no_clustering) {
    record.unclustered = unclustered_stats(netlist, console);
    end_stage(&record, "statistics");
    write_outputs(netlist, options, nullptr, {}, is_clock, console);
    end_stage(&record, "write");
  } else {
    IndexedCandidateSearch search(netlist, is_clock);
    cluster_and_write(netlist, options, is_clock, search, console, &record);
  }
  write_run_report(options, record, console);
  console.out << "\nNetlist conversion complete.\n\n";
}

} // namespace ploxen

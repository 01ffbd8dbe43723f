// stage_bench: times the library's stages one by one on a netlist and prints the breakdown.
//
//   stage_bench NETLIST.blif [-lut_size K] [-activity_in FILE.act] [-cluster_size N]
//               [-inputs_per_cluster I] [-timing_driven on|off] [-skip_clustering]
//
// Run it in a scratch directory: like the program it writes input.echo, the two critical-path
// reports and the metric files under outp/ (created if missing), plus stage_bench.* outputs.
// Stages: reading (with the activity file), echo, packing with compression and clock marking,
// net metrics, one timing analysis with nothing clustered and one with every logic block
// clustered (blocks in index order, N per cluster) each followed by its critical-path report,
// the unclustered writers, and finally the whole clustering run (which repeats metrics, timing
// and writing inside it) on a fresh copy of the packed netlist, followed by a table of how that
// run's timing analyses ran each pass (whole sweeps, updates of the previous analysis).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "activity/activity_writer.h"
#include "bench_measures.h"
#include "cluster/clustering.h"
#include "cluster/indexed_search.h"
#include "driver/pipeline.h"
#include "metrics/net_metrics.h"
#include "netlist/blif_reader.h"
#include "netlist/echo.h"
#include "netlist/packing.h"
#include "output/function_writer.h"
#include "output/netlist_writer.h"
#include "support/console.h"
#include "support/file_io.h"
#include "timing/timing_analysis.h"
#include "timing/timing_reports.h"

namespace {

using namespace ploxen;

struct BenchOptions {
  std::string blif_file;        // the netlist timed
  std::string activity_file;    // read with it when not empty
  int lut_size = 4;             // K
  int cluster_size = 10;        // N
  int inputs_per_cluster = 22;  // I
  bool timing_driven = true;    // the timing analyses are timed too
  bool skip_clustering = false; // time the reading and packing alone
};

[[noreturn]] void usage() {
  std::fputs("usage: stage_bench NETLIST.blif [-lut_size K] [-activity_in FILE.act]\n"
             "                   [-cluster_size N] [-inputs_per_cluster I]\n"
             "                   [-timing_driven on|off] [-skip_clustering]\n",
             stderr);
  std::exit(2);
}

BenchOptions parse_options(int argc, char** argv) {
  if (argc < 2)
    usage();
  BenchOptions options;
  options.blif_file = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "-skip_clustering") {
      options.skip_clustering = true;
      continue;
    }
    if (i + 1 >= argc)
      usage();
    std::string value = argv[++i];
    if (option == "-lut_size") {
      options.lut_size = std::atoi(value.c_str());
    } else if (option == "-activity_in") {
      options.activity_file = value;
    } else if (option == "-cluster_size") {
      options.cluster_size = std::atoi(value.c_str());
    } else if (option == "-inputs_per_cluster") {
      options.inputs_per_cluster = std::atoi(value.c_str());
    } else if (option == "-timing_driven") {
      options.timing_driven = value == "on";
    } else {
      usage();
    }
  }
  return options;
}

class StageTimer {
public:
  void run(const char* name, const std::function<void()>& stage) {
    auto start = std::chrono::steady_clock::now();
    stage();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total_ += seconds;
    std::printf("%-34s %10.3f %12.1f\n", name, seconds, bench::peak_rss_mib());
    std::fflush(stdout);
  }
  double total() const { return total_; }

private:
  double total_ = 0;
};

// Pads are -2 and logic blocks -1 (not clustered) or their cluster.
std::vector<int> cluster_of_block_with(const Netlist& netlist, int cluster_size, bool clustered) {
  std::vector<int> cluster_of_block(netlist.num_blocks());
  int logic_seen = 0;
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    if (is_pad(netlist.blocks[b].type)) {
      cluster_of_block[b] = -2;
    } else {
      cluster_of_block[b] = clustered ? logic_seen / cluster_size : -1;
      ++logic_seen;
    }
  }
  return cluster_of_block;
}

void timing_pass(const Netlist& netlist, const BenchOptions& options, const ClockNets& is_clock,
                 bool clustered, Console& console) {
  TimingReports reports(console);
  const std::unique_ptr<TimingAnalysis> analysis = make_timing_analysis(netlist, is_clock, console);
  TimingAnalysis& timing = *analysis;
  std::vector<int> cluster_of_block =
      cluster_of_block_with(netlist, options.cluster_size, clustered);
  int num_logic = netlist.num_logic_blocks();
  int num_clusters = clustered ? (num_logic + options.cluster_size - 1) / options.cluster_size : 0;
  TimingDelays delays;
  const AnalysisSummary summary = timing.calculate_timing_information(delays, cluster_of_block);
  reports.write_length_row(num_clusters, clustered ? num_logic : 0, summary);
  const CriticalPath path = timing.critical_path(summary.critical_block, cluster_of_block);
  reports.write_critical_path(netlist, delays, path, options.cluster_size);
  reports.close();
}

void write_unclustered(Netlist& netlist, const BenchOptions& options, const ClockNets& is_clock,
                       Console& console) {
  ArchitectureParams arch;
  arch.inputs_per_cluster = options.lut_size;
  const InterclusterNets intercluster =
      output_clustering(netlist, nullptr, {}, arch, is_clock, "stage_bench.net", console)
          .intercluster;
  if (!options.activity_file.empty())
    output_activities(netlist, true, is_clock, intercluster, "stage_bench.ac2", console);
  output_functions(netlist, "stage_bench.fun", console);
}

// The settings the command line would give, its option rules applied.
Options cluster_options(const BenchOptions& options, Console& console) {
  Options cluster;
  cluster.blif_file = options.blif_file;
  cluster.arch.cluster_size = options.cluster_size;
  cluster.arch.inputs_per_cluster = options.inputs_per_cluster;
  cluster.inputs_per_cluster_given = true;
  cluster.lut_size = options.lut_size;
  cluster.outputs.net_file = "stage_bench_clustered.net";
  cluster.cluster.timing_driven = options.timing_driven;
  if (!options.activity_file.empty())
    cluster.outputs.activity_out = "stage_bench_clustered.ac2";
  cluster.outputs.function_out = "stage_bench_clustered.fun";
  apply_option_rules(cluster, console);
  return cluster;
}

void print_pass_row(const char* pass, const char* form, int64_t runs, int64_t blocks,
                    double seconds, const AnalysisCounts& counts) {
  const double all_blocks =
      static_cast<double>(counts.analyses) * static_cast<double>(counts.blocks);
  std::printf("  %-9s %-10s %8lld %14lld %9.4f %10.3f\n", pass, form, static_cast<long long>(runs),
              static_cast<long long>(blocks), all_blocks > 0 ? blocks / all_blocks : 0.0, seconds);
}

// How the clustering's analyses ran each pass: the blocks each form folded, as a share of the
// blocks all the analyses would fold as whole sweeps, and the wall time in each form (an
// abandoned update's time is its own, and the sweep after it is counted as a sweep).
void print_analysis_counts(const AnalysisCounts& counts) {
  if (counts.analyses == 0)
    return;
  std::printf("\n%lld timing analyses of %lld blocks: %.3f s\n",
              static_cast<long long>(counts.analyses), static_cast<long long>(counts.blocks),
              counts.seconds);
  std::printf("  %-9s %-10s %8s %14s %9s %10s\n", "pass", "form", "runs", "blocks folded", "share",
              "seconds");
  for (const auto& [pass, c] :
       {std::pair{"forward", counts.forward}, {"backward", counts.backward}}) {
    print_pass_row(pass, "sweep", c.sweeps, c.swept_blocks, c.sweep_seconds, counts);
    print_pass_row(pass, "update", c.updates, c.updated_blocks, c.update_seconds, counts);
    print_pass_row(pass, "abandoned", c.abandoned, c.abandoned_blocks, c.abandoned_seconds, counts);
  }
}

void run_stages(const BenchOptions& options, Console& console) {
  StageTimer timer;
  Netlist netlist;
  ClockNets is_clock;
  const int k = options.lut_size;
  std::printf("%-34s %10s %12s\n", "stage", "seconds", "peak MiB");
  timer.run("read netlist and activity", [&] {
    netlist = read_blif_and_activity(options.blif_file, options.activity_file, k, console);
  });
  timer.run("echo", [&] { echo_input(netlist, options.blif_file, "input.echo", console); });
  timer.run("pack, compress, mark clocks", [&] {
    pack_luts_and_ffs(netlist);
    compress_netlist(netlist);
    is_clock = mark_clock_nets(netlist, true, console);
  });
  std::printf("  (%d logic blocks, %d nets after packing)\n", netlist.num_logic_blocks(),
              netlist.num_nets());
  Netlist packed = netlist;
  timer.run("net metrics", [&] {
    OutputFile distances("stage_bench.out", console), limits("stage_bench.out1", console);
    write_net_metrics(netlist, distances, limits);
    distances.close();
    limits.close();
  });
  timer.run("timing, nothing clustered",
            [&] { timing_pass(netlist, options, is_clock, false, console); });
  timer.run("timing, all clustered",
            [&] { timing_pass(netlist, options, is_clock, true, console); });
  timer.run("unclustered writers", [&] { write_unclustered(netlist, options, is_clock, console); });
  AnalysisCounts counts;
  if (!options.skip_clustering) {
    std::filesystem::create_directories("outp");
    timer.run("clustering and its output files", [&] {
      IndexedCandidateSearch search(packed, is_clock);
      counts =
          cluster_and_write(packed, cluster_options(options, console), is_clock, search, console)
              .timing_counts;
    });
  }
  std::printf("%-34s %10.3f\n", "total", timer.total());
  print_analysis_counts(counts);
}

} // namespace

int main(int argc, char** argv) {
  BenchOptions options = parse_options(argc, argv);
  bench::DiscardBuffer discard;
  std::ostream quiet(&discard);
  ploxen::Console console{quiet, quiet};
  try {
    run_stages(options, console);
  } catch (const ploxen::RunError& error) {
    std::printf("the run ended with status %d (rerun the program itself to see why)\n",
                error.status());
    return error.status();
  }
  return 0;
}

// cluster_bench: the clustering stage alone, and how much of its thread's time the clustering's
// own work takes beside the timing analyses it runs.
//
//   cluster_bench NETLIST.blif [-rounds R] [any option of ploxen but the file names]
//
// Reads and packs the netlist as the program does, then clusters it R times (default 3), each on
// the same packed netlist with a fresh state and search, without the net metrics and without
// writing any file. Per round it prints the wall time and the CPU time of the thread that
// clusters, split into the timing analysis (building its graph, every whole analysis and
// critical-path walk; their sweeps may share work with other threads, which is not counted) and
// the rest, the clustering's own work (its criticality look-ups included). The last line is the
// median of each column. Each row ends with a digest of the clusters, which two builds that cluster
// alike print the same. The sweeps borrow threads from a pool of the program's budget (taskset
// narrows it).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cluster/clustering.h"
#include "cluster/indexed_search.h"
#include "driver/options.h"
#include "driver/pipeline.h"
#include "netlist/packing.h"
#include "support/console.h"
#include "support/thread_budget.h"
#include "timing/timing_analysis.h"
#include "timing/timing_reports.h"

namespace {

using namespace ploxen;

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Hands every call on to the analysis, adding the calling thread's CPU time in the whole
// analyses and walks to `seconds`; the per-connection look-ups are too short to time one by one.
class TimedAnalysis final : public TimingAnalysis {
public:
  explicit TimedAnalysis(std::unique_ptr<TimingAnalysis> inner) : inner_(std::move(inner)) {}
  double seconds = 0.0;

  AnalysisSummary calculate_timing_information(const TimingDelays& delays,
                                               std::span<const int> cluster_of_block) override {
    double start = thread_cpu_seconds();
    AnalysisSummary summary = inner_->calculate_timing_information(delays, cluster_of_block);
    seconds += thread_cpu_seconds() - start;
    return summary;
  }
  CriticalPath critical_path(int end, std::span<const int> cluster_of_block) override {
    double start = thread_cpu_seconds();
    CriticalPath path = inner_->critical_path(end, cluster_of_block);
    seconds += thread_cpu_seconds() - start;
    return path;
  }
  int get_net_pin_number(int block, int pin) const override {
    return inner_->get_net_pin_number(block, pin);
  }
  float get_net_pin_forward_criticality(int net, int pin) const override {
    return inner_->get_net_pin_forward_criticality(net, pin);
  }
  float get_net_pin_backward_criticality(int net, int pin) const override {
    return inner_->get_net_pin_backward_criticality(net, pin);
  }
  int get_most_critical_unclustered_block(std::span<const int> cluster_of_block) override {
    return inner_->get_most_critical_unclustered_block(cluster_of_block);
  }
  void set_sweep_threads(int threads, int narrow_level) override {
    inner_->set_sweep_threads(threads, narrow_level);
  }
  void set_forward_updates(ForwardUpdates rule) override { inner_->set_forward_updates(rule); }
  float arrival_time(int block) const override { return inner_->arrival_time(block); }
  float required_time(int block) const override { return inner_->required_time(block); }
  int num_paths_from_sources(int block) const override {
    return inner_->num_paths_from_sources(block);
  }
  int num_paths_to_sinks(int block) const override { return inner_->num_paths_to_sinks(block); }
  float criticality(int block) const override { return inner_->criticality(block); }
  float pin_arrival_time(int net, int pin) const override {
    return inner_->pin_arrival_time(net, pin);
  }
  float pin_slack(int net, int pin) const override { return inner_->pin_slack(net, pin); }
  std::span<const int> blocks_by_criticality() override { return inner_->blocks_by_criticality(); }
  bool is_source(int block) const override { return inner_->is_source(block); }
  bool is_sink(int block) const override { return inner_->is_sink(block); }
  int block_in_count(int block) const override { return inner_->block_in_count(block); }
  int block_out_count(int block) const override { return inner_->block_out_count(block); }
  const AnalysisCounts& analysis_counts() const override { return inner_->analysis_counts(); }

private:
  std::unique_ptr<TimingAnalysis> inner_;
};

struct Round {
  double wall = 0.0;
  double cpu = 0.0;      // the clustering thread, all of it
  double analyses = 0.0; // of which in building the timing graph, the analyses and walks
  double own = 0.0;      // the rest: the clustering's own work
  unsigned long long digest = 0;
};

unsigned long long digest_of(const std::vector<int>& cluster_of_block) {
  unsigned long long digest = 1469598103934665603ull;
  for (int cluster : cluster_of_block)
    digest = (digest ^ static_cast<unsigned>(cluster)) * 1099511628211ull;
  return digest;
}

Round cluster_once(const Netlist& netlist, const Options& options, const ClockNets& is_clock,
                   Console& console) {
  Round round;
  auto wall_start = std::chrono::steady_clock::now();
  double cpu_start = thread_cpu_seconds();
  IndexedCandidateSearch search(netlist, is_clock);
  ClusterState state =
      start_clustering(netlist, options.arch, options.cluster, is_clock, search, console);
  std::optional<TimedAnalysis> timing;
  std::optional<TimingReports> reports;
  double graph_seconds = 0.0;
  if (options.cluster.timing_driven) {
    double start = thread_cpu_seconds();
    timing.emplace(make_timing_analysis(netlist, is_clock, console));
    graph_seconds = thread_cpu_seconds() - start;
    reports.emplace(console, "", TimingReports::Held{});
  }
  ClusterResult result =
      cluster_netlist(netlist, options.arch, options.cluster, options.delays, is_clock, state,
                      search, timing ? &*timing : nullptr, reports ? &*reports : nullptr, console);
  round.cpu = thread_cpu_seconds() - cpu_start;
  round.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  round.analyses = timing ? graph_seconds + timing->seconds : 0.0;
  round.own = round.cpu - round.analyses;
  round.digest = digest_of(result.cluster_of_block);
  return round;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void print_round(const char* label, const Round& round) {
  std::printf("%-8s %8.3f %8.3f %8.3f %8.3f  %016llx\n", label, round.wall, round.cpu,
              round.analyses, round.own, round.digest);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: cluster_bench NETLIST.blif [-rounds R] [ploxen options]\n", stderr);
    return 2;
  }
  int rounds = 3;
  std::vector<std::string> args{"ploxen", argv[1], "cluster_bench.net"};
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "-rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    args.push_back(argv[i]);
  }
  // What the run prints is kept only to be shown when it fails.
  std::ostringstream out;
  Console console{out, out};
  // The sweeps borrow from a pool of the run's budget, as in the program.
  RunThreads threads(console);
  try {
    Options options = parse_command_line(args, console);
    Netlist netlist =
        read_blif_and_activity(options.blif_file, options.activity_in, options.lut_size, console);
    pack_luts_and_ffs(netlist);
    compress_netlist(netlist);
    ClockNets is_clock = mark_clock_nets(netlist, options.arch.global_clocks, console);
    std::printf("%-8s %8s %8s %8s %8s  %s\n", "round", "wall", "cpu", "analyses", "cluster",
                "clusters");
    std::vector<Round> all;
    for (int r = 0; r < rounds; ++r) {
      all.push_back(cluster_once(netlist, options, is_clock, console));
      print_round(std::to_string(r + 1).c_str(), all.back());
    }
    auto column = [&](auto member) {
      std::vector<double> values;
      for (const Round& round : all)
        values.push_back(member(round));
      return median(values);
    };
    Round middle;
    middle.wall = column([](const Round& r) { return r.wall; });
    middle.cpu = column([](const Round& r) { return r.cpu; });
    middle.analyses = column([](const Round& r) { return r.analyses; });
    middle.own = column([](const Round& r) { return r.own; });
    middle.digest = all.back().digest;
    print_round("median", middle);
  } catch (const RunError& error) {
    std::fprintf(stderr, "%scluster_bench: the run ended with status %d\n", out.str().c_str(),
                 error.status());
    return error.status();
  }
  return 0;
}

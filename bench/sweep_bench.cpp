// sweep_bench: times the timing analysis's whole sweeps alone on a netlist.
//
//   sweep_bench NETLIST.blif [-lut_size K] [-cluster_size N] [-threads T[,T...]] [-rounds R]
//               [-hash]
//
// Reads and packs the netlist, then makes the analysis (the timing graph is built there) and
// runs one analysis with every logic block clustered in index order, N per cluster. Then, for
// each thread count T (1: the step-order sweeps; more: the level sweeps on a team of T), R
// analyses under delays that change every time, so that none can update the previous one: each
// is a whole forward and a whole backward sweep with their gathering. Prints the wall and CPU
// time of building and of the sweeps (median and fastest per analysis, and per block). With
// -hash, prints a hash of every block's and pin's values after the last analysis of each count,
// which two builds must share.

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_measures.h"
#include "driver/pipeline.h"
#include "netlist/packing.h"
#include "support/console.h"
#include "support/thread_budget.h"
#include "timing/timing_analysis.h"

namespace {

using namespace ploxen;

struct BenchOptions {
  std::string blif_file;
  int lut_size = 4;
  int cluster_size = 10;
  std::vector<int> threads = {1};
  int rounds = 10;
  bool hash = false;
};

[[noreturn]] void usage() {
  std::fputs("usage: sweep_bench NETLIST.blif [-lut_size K] [-cluster_size N]\n"
             "                   [-threads T[,T...]] [-rounds R] [-hash]\n",
             stderr);
  std::exit(2);
}

std::vector<int> parse_counts(const std::string& text) {
  std::vector<int> counts;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    const int count = std::atoi(item.c_str());
    if (count < 1)
      usage();
    counts.push_back(count);
  }
  return counts;
}

BenchOptions parse_options(int argc, char** argv) {
  if (argc < 2)
    usage();
  BenchOptions options;
  options.blif_file = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "-hash") {
      options.hash = true;
      continue;
    }
    if (i + 1 >= argc)
      usage();
    const std::string value = argv[++i];
    if (option == "-lut_size")
      options.lut_size = std::atoi(value.c_str());
    else if (option == "-cluster_size")
      options.cluster_size = std::atoi(value.c_str());
    else if (option == "-threads")
      options.threads = parse_counts(value);
    else if (option == "-rounds")
      options.rounds = std::max(1, std::atoi(value.c_str()));
    else
      usage();
  }
  return options;
}

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<int> clusters_in_index_order(const Netlist& netlist, int cluster_size) {
  std::vector<int> cluster_of_block(netlist.num_blocks());
  int logic_seen = 0;
  for (int b = 0; b < netlist.num_blocks(); ++b)
    cluster_of_block[b] = is_pad(netlist.blocks[b].type) ? -2 : logic_seen++ / cluster_size;
  return cluster_of_block;
}

// Every value the analysis hands out, block by block and pin by pin.
uint64_t hash_of_values(const TimingAnalysis& timing, const Netlist& netlist) {
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&](uint32_t word) {
    hash ^= word;
    hash *= 1099511628211ull;
  };
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    mix(std::bit_cast<uint32_t>(timing.arrival_time(b)));
    mix(std::bit_cast<uint32_t>(timing.required_time(b)));
    mix(static_cast<uint32_t>(timing.num_paths_from_sources(b)));
    mix(static_cast<uint32_t>(timing.num_paths_to_sinks(b)));
    mix(std::bit_cast<uint32_t>(timing.criticality(b)));
  }
  for (int x = 0; x < netlist.num_nets(); ++x) {
    for (int p = 0; p < netlist.nets[x].num_pins; ++p) {
      mix(std::bit_cast<uint32_t>(timing.pin_arrival_time(x, p)));
      mix(std::bit_cast<uint32_t>(timing.pin_slack(x, p)));
      mix(std::bit_cast<uint32_t>(timing.get_net_pin_forward_criticality(x, p)));
      mix(std::bit_cast<uint32_t>(timing.get_net_pin_backward_criticality(x, p)));
    }
  }
  return hash;
}

double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void time_sweeps(TimingAnalysis& timing, const Netlist& netlist, const BenchOptions& options,
                 const std::vector<int>& clusters, int threads) {
  timing.set_sweep_threads(threads);
  std::vector<double> wall, cpu;
  static int analyses = 0;
  for (int r = 0; r < options.rounds; ++r) {
    // Delays other than the previous analysis's: it cannot be updated.
    TimingDelays delays;
    delays.inter_cluster_net_delay = 1.0f + 0.125f * static_cast<float>(++analyses % 2 + 1);
    const double wall_start = wall_seconds(), cpu_start = bench::process_cpu_seconds();
    timing.calculate_timing_information(delays, clusters);
    wall.push_back(wall_seconds() - wall_start);
    cpu.push_back(bench::process_cpu_seconds() - cpu_start);
  }
  const double blocks = netlist.num_blocks();
  std::printf("%2d threads: wall median %.4f s (fastest %.4f, %.1f ns/block), cpu median %.4f s",
              threads, median_of(wall), *std::min_element(wall.begin(), wall.end()),
              median_of(wall) * 1e9 / blocks, median_of(cpu));
  if (options.hash)
    std::printf(", values %016llx",
                static_cast<unsigned long long>(hash_of_values(timing, netlist)));
  std::printf("\n");
  std::fflush(stdout);
}

// The run's pool, as the program makes it (its budget the CPU affinity mask or PLOXEN_THREADS):
// the graph is built on it, and the sweeps' teams borrow from it.
void run(const BenchOptions& options, Console& console) {
  const RunThreads threads(console);
  Netlist netlist = read_blif_and_activity(options.blif_file, "", options.lut_size, console);
  pack_luts_and_ffs(netlist);
  compress_netlist(netlist);
  const ClockNets is_clock = mark_clock_nets(netlist, true, console);
  std::printf("%d blocks, %d nets, %.1f MiB after packing\n", netlist.num_blocks(),
              netlist.num_nets(), bench::peak_rss_mib());
  double wall_start = wall_seconds(), cpu_start = bench::process_cpu_seconds();
  const std::unique_ptr<TimingAnalysis> analysis = make_timing_analysis(netlist, is_clock, console);
  std::printf("graph built: wall %.4f s, cpu %.4f s, %.1f MiB\n", wall_seconds() - wall_start,
              bench::process_cpu_seconds() - cpu_start, bench::peak_rss_mib());
  const std::vector<int> clusters = clusters_in_index_order(netlist, options.cluster_size);
  wall_start = wall_seconds();
  cpu_start = bench::process_cpu_seconds();
  analysis->set_sweep_threads(1);
  analysis->calculate_timing_information(TimingDelays{}, clusters);
  std::printf("first analysis: wall %.4f s, cpu %.4f s, %.1f MiB\n", wall_seconds() - wall_start,
              bench::process_cpu_seconds() - cpu_start, bench::peak_rss_mib());
  for (const int threads : options.threads)
    time_sweeps(*analysis, netlist, options, clusters, threads);
  std::printf("peak %.1f MiB\n", bench::peak_rss_mib());
}

} // namespace

int main(int argc, char** argv) {
  const BenchOptions options = parse_options(argc, argv);
  bench::DiscardBuffer discard;
  std::ostream quiet(&discard);
  ploxen::Console console{quiet, quiet};
  try {
    run(options, console);
  } catch (const ploxen::RunError& error) {
    std::printf("the run ended with status %d\n", error.status());
    return error.status();
  }
  return 0;
}

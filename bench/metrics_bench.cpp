// metrics_bench: times the net-metric searches alone on a netlist, as the program runs them
// after reading and packing, and writes their two files for comparison between builds.
//
//   metrics_bench NETLIST.blif [-lut_size K] [-workers N] [-rounds R] [-out BASE]
//
// Every round computes the metrics of the whole netlist with N threads (default 1; 0: as the
// program chooses) and prints its wall time and the process's CPU time spent in it. The last
// round's files are BASE.out and BASE.out1 (default metrics_bench.*) in the working directory.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bench_measures.h"
#include "driver/pipeline.h"
#include "metrics/detour_metrics.h"
#include "netlist/packing.h"
#include "support/console.h"
#include "support/file_io.h"

namespace {

using namespace ploxen;

[[noreturn]] void usage() {
  std::fputs("usage: metrics_bench NETLIST.blif [-lut_size K] [-workers N] [-rounds R]"
             " [-out BASE]\n",
             stderr);
  std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    usage();
  std::string blif = argv[1], base = "metrics_bench";
  int lut_size = 4, workers = 1, rounds = 1;
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc)
      usage();
    std::string option = argv[i], value = argv[i + 1];
    if (option == "-lut_size")
      lut_size = std::atoi(value.c_str());
    else if (option == "-workers")
      workers = std::atoi(value.c_str());
    else if (option == "-rounds")
      rounds = std::atoi(value.c_str());
    else if (option == "-out")
      base = value;
    else
      usage();
  }
  std::ostringstream out, err;
  Console console{out, err};
  Netlist netlist = read_blif_and_activity(blif, "", lut_size, console);
  pack_luts_and_ffs(netlist);
  compress_netlist(netlist);
  std::printf("%d blocks, %d nets; peak %.1f MiB before the searches\n", netlist.num_blocks(),
              netlist.num_nets(), bench::peak_rss_mib());
  for (int round = 1; round <= rounds; ++round) {
    OutputFile distances(base + ".out", console), search_limits(base + ".out1", console);
    double cpu = bench::process_cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    write_net_metrics(netlist, kDetourStepLimit, distances, search_limits, workers);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu = bench::process_cpu_seconds() - cpu;
    distances.close();
    search_limits.close();
    std::printf("round %d: %.3f s wall, %.3f s CPU, peak %.1f MiB\n", round, wall, cpu,
                bench::peak_rss_mib());
    std::fflush(stdout);
  }
  return 0;
}

// Runs the efficient clustering searches and net metrics against the literal forms kept in the
// tests, on one netlist, and reports whether the results are identical and how much faster the
// efficient forms are.
//
//   literal_speedup NETLIST.blif [K] [timing|off] [clustering|metrics]
// Run it in a directory that has outp/; the .act file next to the netlist is read when it exists.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "activity/detour_metrics.h"
#include "activity/literal_metrics.h"
#include "cluster/clustering_driver.h"
#include "cluster/indexed_search.h"
#include "literal_search.h"
#include "netlist/blif_reader.h"
#include "netlist/file_io.h"
#include "netlist/packing.h"

using namespace ploxen;

namespace {

double seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Clustered {
  std::vector<int> cluster_of_block;
  std::string out;
};

template <class Search>
Clustered cluster(Netlist netlist, const std::vector<int>& is_clock,
                  const ClusterOptions& options) {
  std::ostringstream out, err;
  Console console{out, err};
  Search search(netlist, is_clock);
  Clustered result;
  result.cluster_of_block = run_clustering(netlist, options, is_clock, console, search);
  result.out = out.str();
  return result;
}

std::string metrics_text(const Netlist& netlist, int lut_size) {
  {
    std::ostringstream out, err;
    Console console{out, err};
    OutputFile fp("speedup.out", console), fp1("speedup.out1", console);
    write_net_metrics(netlist, lut_size, kDetourStepLimit, fp, fp1, 1);
    fp.close();
    fp1.close();
  }
  std::ostringstream both;
  for (const char* name : {"speedup.out", "speedup.out1"}) {
    std::FILE* f = std::fopen(name, "rb");
    for (int c; (c = std::fgetc(f)) != EOF;)
      both.put(static_cast<char>(c));
    std::fclose(f);
  }
  return both.str();
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s NETLIST.blif [K] [timing]\n", argv[0]);
    return 2;
  }
  const std::string blif = argv[1];
  const int lut_size = argc > 2 ? std::atoi(argv[2]) : 4;
  const bool timing = argc > 3 && std::string(argv[3]) == "timing";
  const std::string only = argc > 4 ? argv[4] : "";
  std::string act = blif.substr(0, blif.size() - 5) + ".act";
  if (!std::filesystem::exists(act))
    act.clear();

  std::ostringstream out, err;
  Console console{out, err};
  Netlist netlist = read_blif_and_activity(blif, act, lut_size, console);
  pack_luts_and_ffs(netlist, lut_size);
  compress_netlist(netlist, lut_size);
  std::vector<int> is_clock = alloc_and_load_is_clock(netlist, true, lut_size, console);

  ClusterOptions options;
  options.blif_file = "speedup.blif";
  options.net_file = "speedup.net";
  options.lut_size = lut_size;
  options.cluster_size = lut_size == 4 ? 10 : 8;
  options.inputs_per_cluster = lut_size == 4 ? 22 : 27;
  options.timing_driven = timing;
  options.alpha = 0.2f;
  options.beta = 0.8f;

  if (only != "metrics") {
    Clustered literal, indexed;
    double literal_time = seconds(
        [&] { literal = cluster<test::LiteralCandidateSearch>(netlist, is_clock, options); });
    double indexed_time =
        seconds([&] { indexed = cluster<IndexedCandidateSearch>(netlist, is_clock, options); });
    std::printf("clustering (%s): literal %.2f s, indexed %.2f s (both include the metrics), %s\n",
                timing ? "timing-driven" : "timing off", literal_time, indexed_time,
                literal.cluster_of_block == indexed.cluster_of_block && literal.out == indexed.out
                    ? "identical"
                    : "DIFFERENT");
  }
  if (only == "clustering")
    return 0;

  test::MetricFiles literal_files;
  std::string efficient;
  double literal_metrics_time = seconds(
      [&] { literal_files = test::literal_net_metrics(netlist, lut_size, kDetourStepLimit); });
  double efficient_metrics_time = seconds([&] { efficient = metrics_text(netlist, lut_size); });
  std::printf("net metrics: literal %.2f s, heap search %.2f s (one thread), %s\n",
              literal_metrics_time, efficient_metrics_time,
              literal_files.distances + literal_files.limit_hits == efficient ? "identical"
                                                                              : "DIFFERENT");
  return 0;
}

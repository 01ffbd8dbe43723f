// Runs the efficient clustering searches, net metrics and timing analyses against the literal
// forms kept in the tests, on one netlist, and reports whether the results are identical and how
// much faster the efficient forms are.
//
//   literal_speedup NETLIST.blif [K] [timing|off] [clustering|metrics|analyses [EVERY]]
//
// "analyses" clusters the netlist once, then replays that clustering cluster by cluster with an
// analysis after every EVERY blocks (default 100), as -recompute_timing_after does, through both
// analyses, comparing every block's times, path counts and criticality after each.
// Run it in a directory that has outp/; the .act file next to the netlist is read when it exists.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "cluster/indexed_search.h"
#include "driver/pipeline.h"
#include "literal_search.h"
#include "metrics/detour_metrics.h"
#include "metrics/literal_metrics.h"
#include "netlist/blif_reader.h"
#include "netlist/packing.h"
#include "support/file_io.h"
#include "timing/literal_timing.h"
#include "timing/timing_analysis.h"
#include "timing/timing_reports.h"

using namespace ploxen;

namespace {

// Wall time from the steady clock, which a change to the system time can't disturb. An exception
// thrown by the work passes straight through, so no time is returned for it.
double seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What two searches are compared on: the cluster of each block and everything printed to the
// console's out stream. Text sent to err is dropped.
struct Clustered {
  std::vector<int> cluster_of_block;
  std::string out;
};

template <class Search>
Clustered cluster(Netlist netlist, const ClockNets& is_clock, const Options& options) {
  std::ostringstream out, err;
  Console console{out, err};
  Search search(netlist, is_clock);
  Clustered result;
  result.cluster_of_block =
      cluster_and_write(netlist, options, is_clock, search, console).cluster_of_block;
  result.out = out.str();
  return result;
}

// Returns the file's bytes unchanged. A file that can't be opened gives the same empty string as
// an empty one.
std::string read_text(const char* name) {
  std::ostringstream text;
  std::FILE* f = std::fopen(name, "rb");
  if (f == nullptr)
    return "";
  // The character is held in an int so that a 0xFF byte stays distinct from EOF.
  for (int c; (c = std::fgetc(f)) != EOF;)
    text.put(static_cast<char>(c));
  std::fclose(f);
  return text.str();
}

// Runs the efficient metrics and returns their two files joined, the first one first. The caller's
// time therefore includes writing the files and reading them back.
std::string metrics_text(const Netlist& netlist) {
  {
    std::ostringstream out, err;
    Console console{out, err};
    OutputFile fp("speedup.out", console), fp1("speedup.out1", console);
    // The last argument is the number of threads; with one, the measured gain owes nothing to
    // parallel work.
    write_net_metrics(netlist, kDetourStepLimit, fp, fp1, 1);
    // Both files are closed before they are read back, so no text is still waiting in a buffer.
    fp.close();
    fp1.close();
  }
  return read_text("speedup.out") + read_text("speedup.out1");
}

// The clustering replayed: blocks join their clusters in cluster order, and every `every` blocks
// (and at the end) both analyses run on the clustering so far.
void compare_analyses(const Netlist& netlist, int lut_size, const ClockNets& is_clock,
                      const std::vector<int>& final_clusters, int every) {
  // Inverts the final clustering. For final clusters {-2, 0, 1, 0}, members becomes {{1, 3}, {2}}
  // and the starting clusters are {-2, -1, -1, -1}. Block numbers ascend within each cluster
  // because blocks are visited in order.
  std::vector<std::vector<int>> members;
  std::vector<int> clusters(final_clusters.size());
  for (size_t b = 0; b < final_clusters.size(); ++b) {
    const int c = final_clusters[b];
    // Negative entries keep their value throughout the replay; blocks that end up in a cluster
    // start as -1, not clustered.
    clusters[b] = c < 0 ? c : -1;
    if (c >= 0) {
      // Cluster numbers may turn up in any order, so the list grows to the highest one seen.
      if (static_cast<size_t>(c) >= members.size())
        members.resize(c + 1);
      members[c].push_back(static_cast<int>(b));
    }
  }
  std::ostringstream out, err;
  Console console{out, err};
  TimingReports reports(console);
  const std::unique_ptr<TimingAnalysis> analysis = make_timing_analysis(netlist, is_clock, console);
  TimingAnalysis& timing = *analysis;
  test::LiteralTiming literal(netlist, lut_size, is_clock);
  const TimingDelays delays;
  double efficient_time = 0, literal_time = 0;
  int analyses = 0, clustered = 0;
  bool identical = true;
  // Runs both analyses on the same clusters and adds to their separate times. The efficient time
  // includes writing the length row, since the literal form also builds its length text. Comparing
  // the results is left out of both times.
  auto analyse = [&](int num_clusters) {
    int end = 0, want = 0;
    efficient_time += seconds([&] {
      const AnalysisSummary summary = timing.calculate_timing_information(delays, clusters);
      reports.write_length_row(num_clusters, clustered, summary);
      end = summary.critical_block;
    });
    literal_time +=
        seconds([&] { want = literal.analyse(delays, num_clusters, clustered, clusters); });
    identical = identical && end == want;
    // Once a difference is found, identical stays false and later comparisons are skipped, but the
    // analyses go on so that both times cover the whole replay.
    for (int b = 0; b < netlist.num_blocks() && identical; ++b) {
      // Values must match exactly, with no tolerance. A NaN never equals itself, so the last two
      // tests count criticality as equal when both sides are NaN.
      identical = timing.arrival_time(b) == literal.arrival_time[b] &&
                  timing.required_time(b) == literal.required_time[b] &&
                  timing.num_paths_from_sources(b) == literal.num_paths_from_sources[b] &&
                  timing.num_paths_to_sinks(b) == literal.num_paths_to_sinks[b] &&
                  (timing.criticality(b) == literal.criticality[b] ||
                   (timing.criticality(b) != timing.criticality(b) &&
                    literal.criticality[b] != literal.criticality[b]));
    }
    ++analyses;
  };
  // The first analysis sees no block in a cluster.
  analyse(0);
  int since = 0;
  for (size_t c = 0; c < members.size(); ++c) {
    for (int b : members[c]) {
      clusters[b] = static_cast<int>(c);
      ++clustered;
      // The count runs on across cluster boundaries, so an analysis may see a partly filled
      // cluster; c + 1 counts that one too.
      if (++since >= every) {
        analyse(static_cast<int>(c) + 1);
        since = 0;
      }
    }
  }
  // This runs even if the last block has just triggered an analysis: 200 clustered blocks with
  // every = 100 give 1 + 2 + 1 = 4 analyses.
  analyse(static_cast<int>(members.size()));
  // The report must be closed before its file is read for the comparison below.
  reports.close();
  std::printf("timing analyses (%d, one every %d blocks): literal %.2f s, efficient %.2f s, %s\n",
              analyses, every, literal_time, efficient_time,
              identical && read_text("ploxen_critical_length.echo") == literal.length_text
                  ? "identical"
                  : "DIFFERENT");
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s NETLIST.blif [K] [timing|off] [clustering|metrics|analyses [EVERY]]\n",
                 argv[0]);
    return 2;
  }
  const std::string blif = argv[1];
  const int lut_size = argc > 2 ? std::atoi(argv[2]) : 4;
  const bool timing = argc > 3 && std::string(argv[3]) == "timing";
  // Empty, or a word not tested for below, runs both the clustering and the metrics comparison.
  const std::string only = argc > 4 ? argv[4] : "";
  // Replaces the five characters of ".blif", so "dir/a.blif" gives "dir/a.act". An empty name then
  // stands for no activity file.
  std::string act = blif.substr(0, blif.size() - 5) + ".act";
  if (!std::filesystem::exists(act))
    act.clear();

  std::ostringstream out, err;
  Console console{out, err};
  Netlist netlist = read_blif_and_activity(blif, act, lut_size, console);
  pack_luts_and_ffs(netlist);
  compress_netlist(netlist);
  // Clock nets are marked last, on the packed and compressed netlist that everything below uses.
  ClockNets is_clock = mark_clock_nets(netlist, true, console);

  Options options;
  options.blif_file = "speedup.blif";
  options.outputs.net_file = "speedup.net";
  options.lut_size = lut_size;
  // K = 4 gets clusters of 10 blocks with 22 inputs; every other K gets 8 blocks with 27 inputs.
  options.arch.cluster_size = lut_size == 4 ? 10 : 8;
  options.arch.inputs_per_cluster = lut_size == 4 ? 22 : 27;
  options.inputs_per_cluster_given = true;
  options.cluster.timing_driven = timing;
  apply_option_rules(options, console);

  if (only == "analyses") {
    const int every = argc > 5 ? std::atoi(argv[5]) : 100;
    // Only the indexed search runs here, untimed, because its clustering is just the input to the
    // replay.
    const Clustered clustered = cluster<IndexedCandidateSearch>(netlist, is_clock, options);
    compare_analyses(netlist, lut_size, is_clock, clustered.cluster_of_block, every);
    return 0;
  }
  if (only != "metrics") {
    Clustered literal, indexed;
    double literal_time = seconds(
        [&] { literal = cluster<test::LiteralCandidateSearch>(netlist, is_clock, options); });
    double indexed_time =
        seconds([&] { indexed = cluster<IndexedCandidateSearch>(netlist, is_clock, options); });
    // Both the assignments and the printed text must agree to count as identical.
    std::printf("clustering (%s): literal %.2f s, indexed %.2f s (both include the metrics), %s\n",
                timing ? "timing-driven" : "timing off", literal_time, indexed_time,
                literal.cluster_of_block == indexed.cluster_of_block && literal.out == indexed.out
                    ? "identical"
                    : "DIFFERENT");
  }
  if (only == "clustering")
    return 0;

  // The clustering runs above worked on copies, so the metrics see the same netlist whether or not
  // those ran.
  test::MetricFiles literal_files;
  std::string efficient;
  double literal_metrics_time = seconds(
      [&] { literal_files = test::literal_net_metrics(netlist, lut_size, kDetourStepLimit); });
  double efficient_metrics_time = seconds([&] { efficient = metrics_text(netlist); });
  // The literal texts are joined in the order metrics_text uses, distances first.
  std::printf("net metrics: literal %.2f s, heap search %.2f s (one thread), %s\n",
              literal_metrics_time, efficient_metrics_time,
              literal_files.distances + literal_files.limit_hits == efficient ? "identical"
                                                                              : "DIFFERENT");
  return 0;
}

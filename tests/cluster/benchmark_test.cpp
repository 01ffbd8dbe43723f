// Real LUT-mapped circuits: they cluster within their limits, the indexed searches give the
// literal clustering on them too, and every .net written passes ploxen-check.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cluster/indexed_search.h"
#include "driver/pipeline.h"
#include "literal_search.h"
#include "netlist/blif_reader.h"
#include "netlist/packing.h"
#include "support/net_check.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

// Loads circuits from the benchmark directory, clusters them in a scratch directory and runs the
// output checker on the result. load() prepares the netlist and its clock marks,
// benchmark_options() sets the limits, and cluster() runs one search type and returns the
// block-to-cluster map plus the console text. One test looks at the limits and the printed
// statistics, the other compares two search types on the same circuit.
struct Circuit {
  Netlist netlist;
  ClockNets is_clock;
};

Circuit load(const std::string& name, bool with_activity) {
  std::ostringstream out, err;
  Console console{out, err};
  std::string base = (benchmarks_dir() / name).string();
  Circuit circuit{
      read_blif_and_activity(base + ".blif", with_activity ? base + ".act" : "", 4, console), {}};
  pack_luts_and_ffs(circuit.netlist);
  compress_netlist(circuit.netlist);
  // Clock marks come last because they must describe the netlist as packing and compression leave
  // it; until then is_clock is empty.
  circuit.is_clock = mark_clock_nets(circuit.netlist, true, console);
  return circuit;
}

// The run driver's settings for -cluster_size 10 -inputs_per_cluster 22 and the given mode.
Options benchmark_options(const std::string& name, bool timing_driven) {
  Options options;
  options.blif_file = name + ".blif";
  options.outputs.net_file = name + ".net";
  options.arch.cluster_size = 10;
  options.arch.inputs_per_cluster = 22;
  options.inputs_per_cluster_given = true;
  options.cluster.timing_driven = timing_driven;
  std::ostringstream out, err;
  Console console{out, err};
  apply_option_rules(options, console);
  return options;
}

template <class Search>
std::vector<int> cluster(Circuit circuit, const Options& options, std::string& out) {
  ScratchDir dir;
  std::filesystem::create_directory("outp");
  std::ostringstream stream, err;
  Console console{stream, err};
  Search search(circuit.netlist, circuit.is_clock);
  std::vector<int> cluster_of_block =
      cluster_and_write(circuit.netlist, options, circuit.is_clock, search, console)
          .cluster_of_block;
  out = stream.str();
  const std::string blif = (benchmarks_dir() / options.blif_file).string();
  const NetCheckResult check = check_ploxen_output(
      {blif, options.outputs.net_file, "-cluster_size", std::to_string(options.arch.cluster_size),
       "-inputs_per_cluster", std::to_string(options.arch.inputs_per_cluster)});
  EXPECT_EQ(check.status, 0) << "ploxen-check:\n" << check.out;
  return cluster_of_block;
}

TEST(Benchmarks, SmallCircuitsClusterWithinTheirLimits) {
  const char* const names[] = {"b13_k4",     "b12_k4", "b14_k4", "b20_k4",
                               "arbiter_k4", "b22_k4", "b15_k4", "b14b15_2clk_k4"};
  for (const char* name : names) {
    SKIP_WITHOUT_BENCHMARKS(std::string(name) + ".blif", std::string(name) + ".act");
  }
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Circuit circuit = load(name, true);
    int logic_blocks = circuit.netlist.num_logic_blocks();
    std::string out;
    std::vector<int> cluster_of_block =
        cluster<IndexedCandidateSearch>(circuit, benchmark_options(name, false), out);
    EXPECT_NE(out.find("Completed clustering consistency check successfully.\n"),
              std::string::npos);
    EXPECT_NE(out.find(std::to_string(logic_blocks) + " Logic Blocks packed into "),
              std::string::npos);
    EXPECT_EQ(std::count(cluster_of_block.begin(), cluster_of_block.end(), OPEN), 0);
  }
}

TEST(Benchmarks, IndexedSearchesMatchLiteralOnRealCircuits) {
  const char* const names[] = {"b13_k4", "b12_k4", "b14_k4", "b14b15_2clk_k4"};
  for (const char* name : names) {
    SKIP_WITHOUT_BENCHMARKS(std::string(name) + ".blif", std::string(name) + ".act");
  }
  for (const char* name : names) {
    for (bool timing_driven : {false, true}) {
      SCOPED_TRACE(std::string(name) + (timing_driven ? " timing-driven" : ""));
      Circuit circuit = load(name, true);
      Options options = benchmark_options(name, timing_driven);
      options.cluster.recompute_timing_after = 50;
      std::string literal_out, indexed_out;
      EXPECT_EQ(cluster<LiteralCandidateSearch>(circuit, options, literal_out),
                cluster<IndexedCandidateSearch>(circuit, options, indexed_out));
      EXPECT_EQ(literal_out, indexed_out);
    }
  }
}

} // namespace
} // namespace ploxen::test

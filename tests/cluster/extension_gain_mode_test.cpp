// A gain mode added from outside the clustering, the way CONTRIBUTING's recipe adds one: a policy
// struct with a value of its own, registered with one line, then named by a run. It values a
// shared net by how few blocks share it (a two-pin net that joins the cluster disappears from
// the routing altogether), so a block on one small net of the seed beats one on two wide nets,
// which the built-in shared-net mode prefers.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <tuple>

#include "cluster/gain_mode_registry.h"
#include "cluster/indexed_search.h"
#include "driver/pipeline.h"
#include "literal_search.h"
#include "random_cluster_options.h"
#include "support/random_netlist.h"
#include "support/test_support.h"
#include "timing/timing_reports.h"

namespace ploxen::test {
namespace {

struct SmallNetGain {
  static constexpr const char* name = "small_nets";
  static constexpr PinAttraction raises_at_each_pin = PinAttraction::none;
  // Each net a block shares brings it 1 / (its other pins).
  static double own_value_of_net(const Netlist& netlist, int net) {
    return 1.0 / (netlist.nets[net].num_pins - 1);
  }
  static double combine(const GainWeights& /*weights*/, const PartialGains& p) { return p.own; }
};

const bool kRegistered = register_gain_mode(gain_mode_of<SmallNetGain>());

// The seed s (the most inputs) reaches a over two inputs it shares with it, w1 (five pins) and
// w2 (three pins), and b over its own output (two pins). By shared nets a wins, 2 to 1; by small
// nets b wins, 1 against 1/4 + 1/2.
constexpr const char* kBlif = ".model choice\n"
                              ".inputs w1 w2 x\n"
                              ".outputs a b f1 f2\n"
                              ".names w1 w2 x s\n111 1\n"
                              ".names w1 w2 a\n11 1\n"
                              ".names s b\n1 1\n"
                              ".names w1 f1\n1 1\n"
                              ".names w1 f2\n1 1\n"
                              ".end\n";

// Block name -> index of its cluster in the ".net" file.
std::map<std::string, int> clusters_in_net_file(const std::string& text) {
  std::map<std::string, int> cluster_of;
  std::istringstream lines(text);
  int cluster = -1;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".clb ", 0) == 0)
      ++cluster;
    std::smatch match;
    if (std::regex_search(line, match, std::regex("^subblock: (\\S+) ")))
      cluster_of[match[1]] = cluster;
  }
  return cluster_of;
}

struct PipelineRun {
  std::string out;
  std::map<std::string, int> cluster_of;
};

PipelineRun run_choice(const std::string& gain_mode) {
  ScratchDir dir;
  write_file("choice.blif", kBlif);
  std::ostringstream out, err;
  Console console{out, err};
  Options options = parse_command_line({"ploxen", "choice.blif", "choice.net", "-cluster_size", "2",
                                        "-timing_driven", "off", "-power_driven", "off"},
                                       console);
  options.cluster.gain_mode = gain_mode;
  run_pipeline(options, console);
  return {out.str(), clusters_in_net_file(read_file("choice.net"))};
}

TEST(ExtensionGainMode, ARegisteredModeMovesTheClusteringAsItsValuesSay) {
  ASSERT_TRUE(kRegistered);
  EXPECT_EQ(find_gain_mode("small_nets")->own_value_of_net, &SmallNetGain::own_value_of_net);
  PipelineRun shared = run_choice("");
  PipelineRun small = run_choice("small_nets");
  EXPECT_EQ(shared.cluster_of.at("s"), shared.cluster_of.at("a")) << shared.out;
  EXPECT_NE(shared.cluster_of.at("s"), shared.cluster_of.at("b"));
  EXPECT_EQ(small.cluster_of.at("s"), small.cluster_of.at("b")) << small.out;
  EXPECT_NE(small.cluster_of.at("s"), small.cluster_of.at("a"));
  // The two-pin net s -> b now stays inside its cluster: one of the eight LUT inputs is fed
  // locally, and one net no longer leaves its cluster.
  for (const auto& [run, local, intracluster] :
       {std::tuple{&shared, "0.000000", "0"}, std::tuple{&small, "0.125000", "1"}}) {
    EXPECT_NE(run->out.find(std::string("inputs generated locally: ") + local + "\n"),
              std::string::npos)
        << run->out;
    EXPECT_NE(run->out.find(std::string("Total Intracluster Nets:  ") + intracluster + "\n"),
              std::string::npos);
  }
}

// The mode's own value rides along where the indexed search takes a shortcut (nets entered
// lazily, their sinks written out later): its clustering stays the literal one.
TEST(ExtensionGainMode, IndexedSearchesKeepTheModesOwnValue) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    std::mt19937 rng(70000 + seed);
    ClusterableShape shape = random_clusterable_shape(rng);
    shape.wide_net_share = 0.3;
    Netlist netlist = random_clusterable_netlist(shape, rng);
    Options options = random_options(shape.lut_size, rng);
    options.cluster.gain_mode = "small_nets";
    ClockNets is_clock = clock_nets(netlist, options.lut_size);
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Timing reports are held and never opened: the clustering alone is compared.
    auto cluster = [&](CandidateSearch& search) {
      std::ostringstream out, err;
      Console console{out, err};
      ClusterState state =
          start_clustering(netlist, options.arch, options.cluster, is_clock, search, console);
      std::optional<TimingReports> reports;
      if (options.cluster.timing_driven)
        reports.emplace(console, "", TimingReports::Held{});
      ClusterResult result =
          cluster_netlist(netlist, options.arch, options.cluster, options.delays, is_clock, state,
                          search, reports ? &*reports : nullptr, console);
      return std::make_pair(result.cluster_of_block, result.clusters_spanned);
    };
    LiteralCandidateSearch literal_search(netlist, is_clock);
    IndexedCandidateSearch indexed_search(netlist, is_clock, 1 + int(seed % 4));
    EXPECT_EQ(cluster(literal_search), cluster(indexed_search));
    if (HasFailure())
      break;
  }
}

} // namespace
} // namespace ploxen::test

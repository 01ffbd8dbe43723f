// The cluster map and the consistency check that recounts every cluster before it is written.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "cluster/cluster_check.h"
#include "driver/options.h"
#include "support/netlist_builder.h"

namespace ploxen::test {
namespace {

// Pads 0..3, then l0, l1 (fed by l0), r0, gclk (a LUT making the clock of r1), r1.
Netlist check_netlist() {
  return NetlistBuilder(4)
      .input("a")
      .input("b")
      .input("clk")
      .output("r1")
      .lut("l0", {"a", "b"})
      .lut("l1", {"l0", "a"})
      .lut_and_latch("r0", {"l1"}, "clk")
      .lut("gclk", {"b"})
      .lut_and_latch("r1", {"a"}, "gclk")
      .build();
}

struct CheckSetup {
  Netlist netlist = check_netlist();
  ClockNets is_clock = clock_nets(netlist, 4);
  // Cluster 1 was filled in the order r1, gclk, r0.
  std::vector<int> cluster_of_block{-2, -2, -2, -2, 0, 0, 1, 1, 1};
  Options options;
  std::ostringstream out, err;
  Console console{out, err};

  CheckSetup() {
    options.lut_size = 4;
    options.arch.cluster_size = 3;
    options.arch.inputs_per_cluster = 4;
    options.arch.clocks_per_cluster = 2;
  }

  ClusterMap map(int num_clusters = 2) {
    return build_cluster_map(netlist, cluster_of_block, num_clusters, options.arch.cluster_size,
                             console);
  }
  void check(const ClusterMap& clusters) {
    print_cluster_statistics(
        netlist, check_clustering(netlist, clusters, options.arch, is_clock, console), console);
    // The recount hands its scratch back clean after every cluster, so that hill climbing can
    // reuse it from one recount to the next.
    std::vector<int> pins(netlist.num_nets(), 0);
    std::vector<uint8_t> outputs(netlist.num_nets(), 0);
    for (int c = 0; c < clusters.num_clusters; ++c) {
      count_inputs_and_clocks(netlist, clusters.members(c), is_clock, pins, outputs);
      EXPECT_EQ(pins, std::vector<int>(netlist.num_nets(), 0)) << "cluster " << c;
      EXPECT_EQ(outputs, std::vector<uint8_t>(netlist.num_nets(), 0)) << "cluster " << c;
    }
  }
  std::string failure(const std::function<void()>& step) {
    out.str("");
    try {
      step();
    } catch (const RunError& error) {
      EXPECT_EQ(error.status(), 1);
      return out.str();
    }
    return "no failure";
  }
};

struct ClusterCheck : ::testing::Test, CheckSetup {};

TEST_F(ClusterCheck, MembersAreListedByIncreasingIndex) {
  ClusterMap clusters = map();
  EXPECT_EQ(clusters.occupancy, (std::vector<int>{2, 3}));
  EXPECT_EQ(std::vector<int>(clusters.members(1).begin(), clusters.members(1).end()),
            (std::vector<int>{6, 7, 8}));
}

// Cluster 0: a and b enter, l0 is internal. Cluster 1: l1, b and a enter; clk and gclk are two
// clocks, gclk although its driver is inside.
TEST_F(ClusterCheck, StatisticsOfAValidClustering) {
  check(map());
  EXPECT_EQ(out.str(), "Completed clustering consistency check successfully.\n\n"
                       "Clustering Statistics:\n\n"
                       "5 Logic Blocks packed into 2 Clusters.\n"
                       "\n\t\t\tAverage\t\tMin\tMax\n"
                       "Logic Blocks / Cluster\t2.500000\t2\t3\n"
                       "Used Inputs / Cluster\t2.500000\t2\t3\n"
                       "Used Clocks / Cluster\t1.000000\t0\t2\n"
                       "\n");
}

TEST_F(ClusterCheck, SingleBlockClusters) {
  cluster_of_block = {-2, -2, -2, -2, 0, 1, 2, 3, 4};
  options.arch.cluster_size = 1;
  check(map(5));
  EXPECT_NE(out.str().find("Logic Blocks / Cluster\t1.000000\t1\t1\n"), std::string::npos);
  EXPECT_NE(out.str().find("Used Inputs / Cluster\t1.400000\t1\t2\n"), std::string::npos);
}

TEST_F(ClusterCheck, EveryViolationEndsTheRun) {
  struct Case {
    const char* name;
    std::function<void(CheckSetup&)> change;
    int num_clusters;
    const char* message;
  };
  const Case cases[] = {
      {"unclustered block", [](CheckSetup& t) { t.cluster_of_block[5] = -1; }, 2,
       "Error in alloc_and_load_cluster_info:  cluster number (-1) for block\n5 is out of "
       "range.\n"},
      {"cluster beyond the count", [](CheckSetup& t) { t.cluster_of_block[8] = 2; }, 2,
       "Error in alloc_and_load_cluster_info:  cluster number (2) for block\n8 is out of "
       "range.\n"},
      {"overfull cluster", [](CheckSetup& t) { t.cluster_of_block[4] = 1; }, 2,
       "Error in alloc_and_load_cluster_info:  cluster 1 contains more than\n3 blocks.\n"},
      {"clustered pad", [](CheckSetup& t) { t.cluster_of_block[1] = 0; }, 2,
       "Error in alloc_and_load_cluster_info:  block 1 is a pad but has\nbeen assigned to "
       "cluster 0.\n"},
      {"empty cluster", [](CheckSetup&) {}, 3, "Error:  cluster 2 contains 0 logic blocks.\n"},
      {"too many inputs", [](CheckSetup& t) { t.options.arch.inputs_per_cluster = 2; }, 2,
       "Error in check_clustering:  cluster 1 uses 3 inputs.\n"},
      {"too many clocks", [](CheckSetup& t) { t.options.arch.clocks_per_cluster = 1; }, 2,
       "Error in check_clustering:  cluster 1 uses 2 clocks.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckSetup t;
    c.change(t);
    EXPECT_EQ(t.failure([&] { t.check(t.map(c.num_clusters)); }), c.message);
  }
}

} // namespace
} // namespace ploxen::test

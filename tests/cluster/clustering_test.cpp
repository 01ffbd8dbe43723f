// The clustering stage as a whole: its pre-checks, its schedule, and what it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cluster_harness.h"
#include "driver/pipeline.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

struct StageRun {
  int status = 0;
  std::string out;
  std::vector<int> cluster_of_block;
  std::vector<int> clusters_spanned;
};

StageRun cluster(Netlist& netlist, const Options& options, bool with_outp = true) {
  if (with_outp)
    std::filesystem::create_directories("outp");
  ClockNets is_clock = clock_nets(netlist, options.lut_size);
  std::ostringstream out, err;
  Console console{out, err};
  IndexedCandidateSearch search(netlist, is_clock);
  StageRun result;
  try {
    ClusterResult clustered = cluster_and_write(netlist, options, is_clock, search, console);
    result.cluster_of_block = std::move(clustered.cluster_of_block);
    result.clusters_spanned = std::move(clustered.clusters_spanned);
  } catch (const RunError& error) {
    result.status = error.status();
  }
  result.out = out.str();
  return result;
}

Options stage_options(int cluster_size) {
  Options options = plain_options(4, cluster_size);
  options.blif_file = "t.blif";
  options.outputs.net_file = "t.net";
  return options;
}

TEST(ClusteringStage, RejectsClocksOnLutInputs) {
  ScratchDir dir;
  Netlist netlist = NetlistBuilder(4)
                        .input("a")
                        .input("clk")
                        .lut_and_latch("r", {"a"}, "clk")
                        .lut("l", {"a", "clk"})
                        .build();
  StageRun run = cluster(netlist, stage_options(2));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Error in check_clocks.  Net 1 (clk) is a clock, but also\n"
                     "\tconnects to a LUT input on block 3 (l).\n"
                     "This would break the current clustering implementation and is electrically\n"
                     "\tquestionable, so clustering has been aborted.\n");
}

TEST(ClusteringStage, RejectsDuplicateLutInputs) {
  ScratchDir dir;
  Netlist netlist = NetlistBuilder(4)
                        .input("a")
                        .input("b")
                        .lut("ok", {"a", "b"})
                        .lut("l", {"b", "a", "b"})
                        .build();
  StageRun run = cluster(netlist, stage_options(2));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "\nError in check_for_duplicate_inputs.\n"
            "Block #3 (l) connects multiple input pins to net #1 (b).\n"
            "Multiple connections to a LUT's inputs doesn't make sense from a technology \n"
            "mapping standpoint, and the clusterer assumes LUT inputs are unique.\n"
            "Aborting.\n");
}

TEST(ClusteringStage, NeedsLogicBlocksRightAfterThePads) {
  ScratchDir dir;
  Netlist pads_only = NetlistBuilder(4).input("a").output("a").build();
  StageRun run = cluster(pads_only, stage_options(2));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Average Density = 0.000000\n"
                     "Error in alloc_and_init_clustering.\n"
                     "first_clusterable_block = -1, expected 2.\n");

  Netlist miscounted = NetlistBuilder(4).input("a").lut("l", {"a"}).build();
  miscounted.num_p_outputs = 1;
  run = cluster(miscounted, stage_options(2));
  EXPECT_EQ(run.out, "Average Density = 0.000000\n"
                     "Error in alloc_and_init_clustering.\n"
                     "first_clusterable_block = 1, expected 2.\n");
}

TEST(ClusteringStage, MakesTheMetricDirectoriesOrReportsTheFileItCannotOpen) {
  ScratchDir dir;
  auto one_lut = [] { return NetlistBuilder(4).input("a").lut("l", {"a"}).build(); };
  Netlist netlist = one_lut();
  Options options = stage_options(1);
  options.blif_file = "../designs/./t.k4.blif";
  StageRun run = cluster(netlist, options, false);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(file_exists("outp/designs/t.out"));
  EXPECT_TRUE(file_exists("outp/designs/t.out1"));

  // "outp" taken by a file: no directory can be made there.
  ScratchDir blocked;
  write_file("outp", "");
  Netlist again = one_lut();
  run = cluster(again, stage_options(1), false);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Average Density = 0.000000\nError opening file outp/t.out for w access.\n");
}

// Two chains a -> p0 -> p1 -> out and b -> q0 -> q1 -> out: by maximum inputs each seed draws
// its chain partner in; cluster indices follow the order in which clusters were opened.
TEST(ClusteringStage, ClustersConnectedBlocksTogether) {
  ScratchDir dir;
  Netlist netlist = NetlistBuilder(4)
                        .input("a")
                        .input("b")
                        .output("p1")
                        .output("q1")
                        .lut("p0", {"a"})
                        .lut("q0", {"b"})
                        .lut("p1", {"p0"})
                        .lut("q1", {"q0"})
                        .build();
  StageRun run = cluster(netlist, stage_options(2));
  ASSERT_EQ(run.status, 0) << run.out;
  // Every block has one input; the highest index (q1) seeds first.
  EXPECT_EQ(run.cluster_of_block, (std::vector<int>{-2, -2, -2, -2, 1, 0, 1, 0}));
  EXPECT_NE(run.out.find("Average Density = 0.000000\n"
                         "Completed clustering consistency check successfully.\n\n"
                         "Clustering Statistics:\n\n"
                         "4 Logic Blocks packed into 2 Clusters.\n"
                         "\n\t\t\tAverage\t\tMin\tMax\n"
                         "Logic Blocks / Cluster\t2.000000\t2\t2\n"
                         "Used Inputs / Cluster\t1.000000\t1\t1\n"
                         "Used Clocks / Cluster\t0.000000\t0\t0\n\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.clusters_spanned[net_named(netlist, "p0")], 1);
  EXPECT_TRUE(file_exists("outp/t.out"));
  EXPECT_TRUE(file_exists("t.net"));
  EXPECT_FALSE(file_exists("ploxen_critical_path.echo"));
}

// (cluster number, blocks packed) of every row of the critical-length report.
std::vector<std::pair<int, int>> analysis_rows() {
  std::istringstream report(read_file("ploxen_critical_length.echo"));
  std::string line;
  std::vector<std::pair<int, int>> rows;
  for (int header = 0; header < 4; ++header)
    std::getline(report, line);
  while (std::getline(report, line)) {
    std::istringstream fields(line);
    std::pair<int, int> row;
    if (fields >> row.first >> row.second)
      rows.push_back(row);
  }
  return rows;
}

// a -> l0 -> l1 -> l2 -> out is the critical path, and stays critical once clustered (2.6
// against 2.2 for b -> u0 -> out and b -> u1 -> out).
Netlist two_paths() {
  return NetlistBuilder(4)
      .input("a")
      .input("b")
      .output("l2")
      .output("u0")
      .output("u1")
      .lut("l0", {"a"})
      .lut("l1", {"l0"})
      .lut("l2", {"l1"})
      .lut("u0", {"b"})
      .lut("u1", {"b"})
      .build();
}

TEST(ClusteringStage, TimingAnalysesFollowTheFilledBlocks) {
  struct Case {
    const char* name;
    int cluster_size;
    bool early_exit;
    std::vector<std::pair<int, int>> rows;
    std::vector<int> cluster_of_block;
  };
  // Before clustering; after each filled block (never after a seed), until the critical path is
  // found clustered with early exit on; at the end. Without unrelated blocks the first cluster
  // takes only the critical path.
  const Case cases[] = {
      {"every block",
       3,
       false,
       {{-1, 0}, {0, 2}, {0, 3}, {1, 5}, {1, 5}},
       {-2, -2, -2, -2, -2, 0, 0, 0, 1, 1}},
      {"early exit",
       3,
       true,
       {{-1, 0}, {0, 2}, {0, 3}, {1, 5}},
       {-2, -2, -2, -2, -2, 0, 0, 0, 1, 1}},
      // Once the critical path is clustered, unrelated blocks may fill the rest of the cluster.
      {"room left",
       4,
       false,
       {{-1, 0}, {0, 2}, {0, 3}, {0, 4}, {1, 5}},
       {-2, -2, -2, -2, -2, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Netlist netlist = two_paths();
    Options options = stage_options(c.cluster_size);
    options.cluster.timing_driven = true;
    options.cluster.seed = SeedRule::most_critical;
    options.cluster.recompute_timing_after = 1;
    options.cluster.allow_unrelated_clustering = false;
    options.cluster.allow_early_exit = c.early_exit;
    StageRun run = cluster(netlist, options);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.cluster_of_block, c.cluster_of_block);
    EXPECT_EQ(analysis_rows(), c.rows);
  }
}

} // namespace
} // namespace ploxen::test

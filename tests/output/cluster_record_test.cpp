// Clusters with their pins assigned, the intercluster marks and the statistics printed after them.
#include <gtest/gtest.h>

#include "cluster_fixture.h"
#include "writer_harness.h"

namespace ploxen::test {
namespace {

TEST(ClusterRecords, AssignsPinsAndWritesEveryCluster) {
  struct Case {
    bool muxes;
    const char* dropped_output; // how the subblocks of t and z show their dropped pins
  };
  for (Case c : {Case{false, "6"}, Case{true, "open"}}) {
    ClusterNetlist s = cluster_netlist();
    WriterRun run = run_writer(s.netlist, &s.clusters, cluster_arch(c.muxes), s.is_clock);
    const std::string out = c.dropped_output;
    // Pins 0-5 inputs in order of first use, 6-9 outputs (t's dropped), 10-11 clocks; g is both
    // an output and a clock of cluster 0. Cluster 1 gets fresh pins: q and g are inputs there.
    const std::string expected = std::string(kGlobalsAndPads) +
                                 ".clb t\n"
                                 "pinlist: a b c open open open open y g q clk g \n"
                                 "subblock: t 0 1 open open " +
                                 out +
                                 " open \n"
                                 "subblock: y ble_0 2 ble_1 open 7 10 \n"
                                 "subblock: g 2 0 open open 8 open \n"
                                 "subblock: q 1 open open open 9 11 \n\n"
                                 ".clb z\n"
                                 "pinlist: q g open open open open open open open open open open \n"
                                 "subblock: z 0 1 open open " +
                                 out + " open \n\n";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.file, expected) << "muxes " << c.muxes;
  }
}

TEST(ClusterRecords, MarksNetsOnClusterPinsAsIntercluster) {
  ClusterNetlist s = cluster_netlist();
  WriterRun run = run_writer(s.netlist, &s.clusters, cluster_arch(false), s.is_clock);
  std::string marked;
  for (int n = 0; n < s.netlist.num_nets(); ++n) {
    if (run.intercluster[n])
      marked += std::string(s.netlist.nets[n].name) + " ";
  }
  // t and z stay inside their clusters; p never reaches a cluster.
  EXPECT_EQ(marked, "a b c clk y g q ");
}

TEST(ClusterRecords, GlobalClocksOffStillGivesClockPins) {
  ClusterNetlist s = cluster_netlist();
  ArchitectureParams arch = cluster_arch(false);
  arch.global_clocks = false;
  WriterRun run = run_writer(s.netlist, &s.clusters, arch, s.is_clock);
  EXPECT_EQ(run.file.find(".global"), std::string::npos);
  EXPECT_EQ(run.file.rfind(".input a\n", 0), 0u);
  EXPECT_NE(run.file.find("pinlist: a b c open open open open y g q clk g \n"), std::string::npos);
}

// Densities and spans picked so that the sums are easy to follow by hand; returns the spans.
std::vector<int> set_activity(Netlist& netlist) {
  struct Activity {
    const char* net;
    float density;
    int spanned;
  };
  const Activity activity[] = {{"a", 0.5f, 1},  {"b", 0.25f, 1},  {"c", 1.0f, 1},  {"clk", 2.0f, 0},
                               {"p", 0.5f, 0},  {"y", 0.125f, 1}, {"t", 0.75f, 1}, {"g", 0.5f, 2},
                               {"q", 0.25f, 2}, {"z", 0.0f, 1}};
  std::vector<int> spanned(netlist.nets.size(), 0);
  for (const Activity& a : activity) {
    for (size_t n = 0; n < netlist.nets.size(); ++n) {
      if (netlist.nets[n].name == a.net) {
        netlist.nets[n].density = a.density;
        spanned[n] = a.spanned;
      }
    }
  }
  return spanned;
}

// B = 5 blocks in M = 2 clusters; G = 2 outputs dropped (t, z); U = 10 used LUT inputs, of which
// V = 2 (t and y into y) come from the same cluster.
const char* const kPinUse =
    "\nAverage number of cluster outputs used outside cluster: 1.500000\n"
    "Fraction outputs made local: 0.400000\n"
    "Average number of used LUT inputs per BLE (excluding clocks): 2.000000\n"
    "Average fraction of BLE (LUT) inputs generated locally: 0.200000\n";

TEST(ClusterRecords, PrintsStatisticsAfterTheLastCluster) {
  ClusterNetlist s = cluster_netlist();
  std::vector<int> spanned = set_activity(s.netlist);
  WriterRun run =
      run_writer(s.netlist, &s.clusters, cluster_arch(false), s.is_clock, "circuit.net", spanned);
  // 24 pins carry 14.125 in all. Intercluster: a b c y (s = 1), g q (s = 2) and the global
  // clock clk with s = 0, so 8 pins carrying 3.375; clk adds 2 * 1.05 to the power.
  // Intracluster: the other 16 pins, 10.75.
  const std::string expected = std::string(kPinUse) + "\n"
                                                      "Total Nets:  10\n"
                                                      "Total Pins:  24\n"
                                                      "Total Act:   14.125000\n"
                                                      "Average Act: 0.588542\n"
                                                      "StdDev Act:  0.507084\n"
                                                      "\n"
                                                      "Total Intercluster Nets:  7\n"
                                                      "Total Intercluster Pins:  8\n"
                                                      "Average Intercluster Act: 0.421875\n"
                                                      "Intercluster StdDev Act:  0.257220\n"
                                                      "\n"
                                                      "Total Intracluster Nets:  3\n"
                                                      "Total Intracluster Pins:  16\n"
                                                      "Average Intracluster Act: 0.671875\n"
                                                      "Intracluster StdDev Act:  0.576010\n"
                                                      "\n"
                                                      "Total Power:  10.087500\n";
  EXPECT_EQ(run.out, expected);
}

TEST(ClusterRecords, ZeroDensitiesGiveZeroActivityAndPower) {
  ClusterNetlist s = cluster_netlist();
  std::vector<int> spanned = set_activity(s.netlist);
  for (Net& net : s.netlist.nets)
    net.density = 0.0f;
  WriterRun run =
      run_writer(s.netlist, &s.clusters, cluster_arch(false), s.is_clock, "circuit.net", spanned);
  const std::string expected = std::string(kPinUse) + "\n"
                                                      "Total Nets:  10\n"
                                                      "Total Pins:  24\n"
                                                      "Total Act:   0.000000\n"
                                                      "Average Act: 0.000000\n"
                                                      "StdDev Act:  0.000000\n"
                                                      "\n"
                                                      "Total Intercluster Nets:  7\n"
                                                      "Total Intercluster Pins:  8\n"
                                                      "Average Intercluster Act: 0.000000\n"
                                                      "Intercluster StdDev Act:  0.000000\n"
                                                      "\n"
                                                      "Total Intracluster Nets:  3\n"
                                                      "Total Intracluster Pins:  16\n"
                                                      "Average Intracluster Act: 0.000000\n"
                                                      "Intracluster StdDev Act:  0.000000\n"
                                                      "\n"
                                                      "Total Power:  0.000000\n";
  EXPECT_EQ(run.out, expected);
}

} // namespace
} // namespace ploxen::test

// Faults the writer reports, and what it leaves in the file when it stops.
#include <gtest/gtest.h>

#include <functional>

#include "cluster_fixture.h"
#include "support/netlist_builder.h"
#include "writer_harness.h"

namespace ploxen::test {
namespace {

// Each row damages a fresh copy of the shared netlist or architecture through break_it, then gives
// the exact console text and the exact tail of the file at the moment the run stops.
struct FaultCase {
  const char* name;
  bool clustered;
  std::function<void(ClusterNetlist&, ArchitectureParams&)> break_it;
  std::string message;
  std::string file_after_pads; // what follows kGlobalsAndPads when the run ends
};

// Cluster 0 as the undamaged netlist gives it. The numbers in a subblock line index the pinlist
// from 0: q reads pin 1 (b), drives pin 9 (q) and is clocked by pin 11 (g). Block t drives pin 6,
// which shows open because t is used only inside the cluster, as ble_0.
const std::string kCluster0 = ".clb t\n"
                              "pinlist: a b c open open open open y g q clk g \n"
                              "subblock: t 0 1 open open 6 open \n"
                              "subblock: y ble_0 2 ble_1 open 7 10 \n"
                              "subblock: g 2 0 open open 8 open \n"
                              "subblock: q 1 open open open 9 11 \n\n";

TEST(WriterErrors, FatalFaultsEndTheRunWithStatus1) {
  // An empty last field means that nothing follows the pads, so cluster 0 must be checked before
  // its first byte is written. The last row breaks block 11 instead: cluster 0 comes out whole,
  // and z stops inside its subblock line, just where the output pin would go.
  const std::vector<FaultCase> cases = {
      {"empty block, clustered", true,
       [](ClusterNetlist& s, ArchitectureParams&) { s.netlist.blocks[7].type = EMPTY; },
       "Error in output_netlist -- block 7 is EMPTY.\n", ""},
      {"empty block, single-block clusters", false,
       [](ClusterNetlist& s, ArchitectureParams&) { s.netlist.blocks[7].type = EMPTY; },
       "Error in output_netlist -- block 7 is EMPTY.\n", ""},
      {"net driven by two BLEs", true,
       [](ClusterNetlist& s, ArchitectureParams&) { s.netlist.blocks[9].nets[0] = 6; },
       "Error in print_clbs.  Net #6 (t) in cluster 0\nappears to be driven by two outputs.\n", ""},
      {"too many input nets", true,
       [](ClusterNetlist&, ArchitectureParams& arch) { arch.inputs_per_cluster = 2; },
       "Error in print_clbs:  cluster 0 has 3 input pins.\n", ""},
      {"too many clock nets", true,
       [](ClusterNetlist&, ArchitectureParams& arch) { arch.clocks_per_cluster = 1; },
       "Error in print_clbs:  cluster 0 has 2 clock pins.\n", ""},
      // Net a claims to have no pins but its two LUT inputs in cluster 0: its input pin would go.
      {"input net that seems local", true,
       [](ClusterNetlist& s, ArchitectureParams&) { s.netlist.nets[0].num_pins = 2; },
       "Error in print_clbs:  cluster 0 pin 0 is not an\n"
       "output, but it has been marked as a net that doesn't\n"
       "fanout, and will be removed.  Net #0 (a)\n",
       ""},
      {"BLE without output net", true,
       [](ClusterNetlist& s, ArchitectureParams&) { s.netlist.blocks[11].nets[0] = OPEN; },
       "Error in print_subblock_opin:  inet = -1.\n",
       kCluster0 + ".clb z\n"
                   "pinlist: q g open open open open open open open open open open \n"
                   "subblock: z 0 1 open open "},
  };
  for (const FaultCase& c : cases) {
    // break_it edits these in place, so every row needs its own copies or one fault would carry
    // over into the next.
    ClusterNetlist s = cluster_netlist();
    ArchitectureParams arch = cluster_arch();
    // This replaces the whole struct, so fields not named here go back to their defaults. It has
    // to come before break_it, or it would wipe out a fault placed in the architecture.
    if (!c.clustered)
      arch = {.cluster_size = 1, .inputs_per_cluster = 4};
    c.break_it(s, arch);
    WriterRun run = run_writer(s.netlist, c.clustered ? &s.clusters : nullptr, arch, s.is_clock);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, c.message) << c.name;
    EXPECT_EQ(run.file, kGlobalsAndPads + c.file_after_pads) << c.name;
  }
}

TEST(WriterErrors, UnexpectedBlockTypeIsSkipped) {
  ClusterNetlist s = cluster_netlist();
  // The cast gives a type that the writer reports as unexpected; unlike an EMPTY block, this one
  // costs only its own entry and the run goes on.
  s.netlist.blocks[4].type = static_cast<BlockType>(5); // the input pad p
  WriterRun run = run_writer(s.netlist, &s.clusters, cluster_arch(), s.is_clock);
  EXPECT_EQ(run.status, 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // the statistics after it stay open.
  EXPECT_EQ(run.out.rfind("Error in output_netlist.  Unexpected type 5 for block4.\n"
                          "\nAverage number of cluster outputs",
                          0),
            0u);
  // The expected text is the usual one with the entry of p cut out, blank line included. If the
  // pads text no longer held that entry, erase would throw instead of passing quietly.
  std::string without_p = kGlobalsAndPads;
  without_p.erase(without_p.find(".input p\n"), std::string(".input p\npinlist: p \n\n").size());
  EXPECT_EQ(run.file.substr(0, without_p.size() + kCluster0.size()), without_p + kCluster0);
  EXPECT_NE(run.file.find(".clb z\n"), std::string::npos);
}

// The two lengths sit on either side of the limit: 77 characters still fit on a line, 78 do not.
TEST(WriterErrors, TokenLongerThan77CharactersIsFatal) {
  for (int length : {77, 78}) {
    const std::string name(length, 'n');
    NetlistBuilder nb(4);
    nb.input(name);
    Netlist netlist = nb.build();
    ArchitectureParams arch;
    WriterRun run = run_writer(netlist, nullptr, arch, nb.is_clock());
    if (length == 77) {
      EXPECT_EQ(run.status, 0);
      // The token does not fit behind the pinlist heading, so the line is continued with a
      // backslash and the name gets a line to itself.
      EXPECT_EQ(run.file, ".input " + name + "\npinlist: \\\n" + name + " \n\n");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "Error in print_string: String " + name +
                             " is too long for desired\nmaximum line length.\n");
      // Header lines have no length limit; only the token fails.
      EXPECT_EQ(run.file, ".input " + name + "\npinlist: ");
    }
  }
}

TEST(WriterErrors, EmptyFileNameCannotBeOpened) {
  // The netlist is intact, so the file name is the only cause of failure. It lands between the two
  // spaces of the message.
  ClusterNetlist s = cluster_netlist();
  WriterRun run = run_writer(s.netlist, &s.clusters, cluster_arch(), s.is_clock, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Error opening file  for w access.\n");
}

} // namespace
} // namespace ploxen::test

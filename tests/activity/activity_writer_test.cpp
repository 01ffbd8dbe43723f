/*
 * Writes activity and function files from one hand-built netlist and compares them with the
 * expected text, character for character. every_block_kind() supplies the netlist, and the
 * constant tables after it, indexed in the same net order, mark its clock and intercluster nets.
 * The files go by relative names into a scratch directory made anew for each test or case.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "activity/activity_writer.h"
#include "output/function_writer.h"
#include "support/netlist_builder.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

constexpr int K = 3;

// Every kind of logic block: a LUT short of inputs, a LUT packed with its flip-flop, a lone
// flip-flop and a constant generator; nets a b ck q f r c0 in that order.
Netlist every_block_kind() {
  NetlistBuilder builder(K);
  builder.input("a");
  builder.input("b");
  builder.input("ck");
  builder.output("q");
  // Net q already exists from output(), so it precedes f in net order, while the expected block
  // lines follow the order of these calls: f, q, r, c0.
  builder.lut("f", {"a", "b"}, "01100110");
  builder.lut_and_latch("q", {"a", "f", "b"}, "ck", "00000001").internal_activity("q", 0.5f, -0.0f);
  builder.latch("r", "f", "ck");
  builder.lut("c0", {});
  Netlist netlist = builder.build();
  // The probabilities differ from net to net, so a value taken from the wrong net shows up in the
  // output.
  const float probability[] = {0.25f, 0.75f, 0.5f, 0.375f, 0.125f, 0.625f, 1.0f};
  const float density[] = {0.1f, 0.2f, 2.0f, 0.4f, 0.3f, 0.05f, -0.0f}; // "-0" reads as -0
  for (int n = 0; n < netlist.num_nets(); ++n) {
    netlist.nets[n].probability = probability[n];
    netlist.nets[n].density = density[n];
  }
  return netlist;
}

const ClockNets kIsClock = {0, 0, 1, 0, 0, 0, 0};
// ck, a clock net that also leaves its cluster, and f.
const InterclusterNets kIntercluster = {0, 0, 1, 0, 1, 0, 0};

const std::string kBlockLines =
    "subblock_probabiliy f 0.250000 0.750000 OPEN OPEN 0.000000 OPEN 0.125000\n"
    "subblock_density f 0.100000 0.200000 0.000000 0.000000 0.000000 0.300000 \n"
    "subblock_probabiliy q 0.250000 0.125000 0.750000 0.500000 0.500000 0.500000 0.375000\n"
    "subblock_density q 0.100000 0.300000 0.200000 2.000000 -0.000000 0.400000 \n"
    "subblock_probabiliy r 0.125000 OPEN OPEN 0.500000 0.000000 0.500000 0.625000\n"
    "subblock_density r 0.300000 0.000000 0.000000 2.000000 0.000000 0.050000 \n"
    "subblock_probabiliy c0 OPEN OPEN OPEN OPEN 0.000000 OPEN 1.000000\n"
    "subblock_density c0 0.000000 0.000000 0.000000 0.000000 0.000000 -0.000000 \n";

// ck is marked as intercluster too but is left out because it is a clock; with global_clocks false
// it gets no net line at all.
const std::string kInterclusterLines = "intercluster_net_probability f 0.125000\n"
                                       "intercluster_net_density f 0.300000\n";

TEST(ActivityWriter, WritesClocksInterclusterNetsAndEveryLogicBlock) {
  struct Case {
    bool global_clocks;
    std::string expected;
  } cases[] = {
      {true, "global_net_probability ck 0.500000\nglobal_net_density ck 2.000000\n" +
                 kInterclusterLines + kBlockLines},
      {false, kInterclusterLines + kBlockLines},
  };
  Netlist netlist = every_block_kind();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.global_clocks ? "global clocks" : "local clocks");
    ScratchDir dir;
    std::ostringstream out, err;
    Console console{out, err};
    output_activities(netlist, c.global_clocks, kIsClock, kIntercluster, "act.ac2", console);
    EXPECT_EQ(read_file("act.ac2"), c.expected);
    EXPECT_EQ(out.str(), "");
  }
}

TEST(ActivityWriter, FunctionFileListsLutsOnly) {
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  output_functions(every_block_kind(), "file.fun", console);
  // r is a lone flip-flop and has no line; c0, built without a truth table, is listed with 2^3 = 8
  // zeros.
  EXPECT_EQ(read_file("file.fun"), "subblock_function f 01100110\n"
                                   "subblock_function q 00000001\n"
                                   "subblock_function c0 00000000\n");
}

TEST(ActivityWriter, EmptyNamesWriteNothing) {
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  Netlist netlist = every_block_kind();
  output_activities(netlist, true, kIsClock, kIntercluster, "", console);
  output_functions(netlist, "", console);
  // A file created under whatever name would make this check fail.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_EQ(out.str(), "");
}

TEST(ActivityWriter, UnwritableFilesEndTheRun) {
  ScratchDir dir;
  Netlist netlist = every_block_kind();
  // The directory nodir does not exist, so opening for writing fails; pass 0 tries the activity
  // writer and pass 1 the function writer.
  for (int writer = 0; writer < 2; ++writer) {
    std::ostringstream out, err;
    Console console{out, err};
    int status = 0;
    try {
      if (writer == 0) {
        output_activities(netlist, true, kIsClock, kIntercluster, "nodir/x.ac2", console);
      } else {
        output_functions(netlist, "nodir/x.fun", console);
      }
    } catch (const RunError& e) {
      status = e.status();
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(), writer == 0 ? "Error opening file nodir/x.ac2 for w access.\n"
                                     : "Error opening file nodir/x.fun for w access.\n");
  }
}

} // namespace
} // namespace ploxen::test

// The run without clustering: pads and one cluster per logic block.
#include <gtest/gtest.h>

#include "support/netlist_builder.h"
#include "writer_harness.h"

namespace ploxen::test {
namespace {

struct SingleBlockNetlist {
  Netlist netlist;
  ClockNets is_clock;
};

// K = 4: a LUT with two of four inputs, a flip-flop, a packed LUT+FF and a constant generator.
SingleBlockNetlist single_block_netlist() {
  NetlistBuilder nb(4);
  nb.input("a");
  nb.input("b");
  nb.input("clk");
  // The output pads come before the logic, so x and q get their net numbers here and their drivers
  // are added later.
  nb.output("x");
  nb.output("q");
  nb.lut("x", {"a", "b"});
  nb.latch("q", "x", "clk");
  nb.lut_and_latch("r", {"b", "q"}, "clk");
  // No block reads r or k, yet each still shows its output on pin 4.
  nb.lut("k", {});
  return {nb.build(), nb.is_clock()};
}

// With K = 4, pins 0 to 3 are inputs, 4 is the output and 5 the clock, and unused ones stay open
// in their place. Numbering restarts with each block: q is pin 4 of its own cluster and input pin
// 1 of the cluster of r.
const char* const kPadsAndBlocks = ".input a\npinlist: a \n\n"
                                   ".input b\npinlist: b \n\n"
                                   ".input clk\npinlist: clk \n\n"
                                   ".output out:x\npinlist: x \n\n"
                                   ".output out:q\npinlist: q \n\n"
                                   ".clb x  # Only LUT used.\n"
                                   "pinlist: a b open open x open \n"
                                   "subblock: x 0 1 open open 4 open \n\n"
                                   ".clb q  # Only LATCH used.\n"
                                   "pinlist: x open open open q clk \n"
                                   "subblock: q 0 open open open 4 5 \n\n"
                                   ".clb r  # Both LUT and LATCH used.\n"
                                   "pinlist: b q open open r clk \n"
                                   "subblock: r 0 1 open open 4 5 \n\n"
                                   ".clb k  # Only LUT used.\n"
                                   "pinlist: open open open open k open \n"
                                   "subblock: k open open open open 4 open \n\n";

TEST(SingleBlockClusters, WritesPadsAndOneClusterPerBlock) {
  // The flag adds or removes the .global record and nothing else: clk stays on pin 5 in both runs.
  for (bool global_clocks : {true, false}) {
    SingleBlockNetlist s = single_block_netlist();
    ArchitectureParams arch{.cluster_size = 1,
                            .inputs_per_cluster = 4,
                            .clocks_per_cluster = 1,
                            .global_clocks = global_clocks};
    // A null cluster map selects the path with one cluster per block.
    WriterRun run = run_writer(s.netlist, nullptr, arch, s.is_clock);
    std::string expected = global_clocks ? ".global clk\n\n" : "";
    expected += kPadsAndBlocks;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.file, expected) << "global_clocks " << global_clocks;
    // Nothing is marked and no statistics are printed on this path.
    EXPECT_EQ(run.out, "");
    // An ASSERT, because the loop below indexes intercluster by net number.
    ASSERT_EQ(run.intercluster.size(), s.netlist.nets.size());
    for (int n = 0; n < s.netlist.num_nets(); ++n)
      EXPECT_FALSE(run.intercluster[n]) << s.netlist.nets[n].name;
  }
}

TEST(SingleBlockClusters, LongNetNamesWrapTheLines) {
  NetlistBuilder nb(2);
  const std::string in1(40, 'i'), in2(30, 'j'), out(20, 'o');
  nb.input(in1);
  nb.input(in2);
  nb.lut(out, {in1, in2});
  Netlist netlist = nb.build();
  // Without a latch there are no clock nets, so no .global record is due whatever global_clocks
  // defaults to.
  ArchitectureParams arch{.cluster_size = 1, .inputs_per_cluster = 2};
  WriterRun run = run_writer(netlist, nullptr, arch, nb.is_clock());
  // pinlist: in1 ends in column 50, in2 needs up to 80 and wraps; subblock: fits 20 + 5 tokens.
  const std::string expected = ".input " + in1 + "\npinlist: " + in1 + " \n\n" + //
                               ".input " + in2 + "\npinlist: " + in2 + " \n\n" + //
                               ".clb " + out + "  # Only LUT used.\n" +          //
                               "pinlist: " + in1 + " \\\n" + in2 + " " + out + " open \n" +
                               "subblock: " + out + " 0 1 2 open \n\n";
  // After the wrap in2, out and open take 31 + 21 + 5 = 57 columns and share one line. With K = 2
  // the output is pin 2, and the clock after it is open.
  EXPECT_EQ(run.file, expected);
}

} // namespace
} // namespace ploxen::test

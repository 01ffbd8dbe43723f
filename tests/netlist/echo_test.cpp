#include "netlist/echo.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "netlist_test_util.h"
#include "support/test_support.h"
#include "support/thread_pool.h"

namespace ploxen::test {
namespace {

// Stands between the net rows and the block rows, so the large test also uses it to find where the
// block header belongs.
const std::string kLegend = "\n\n\nBlocks\t\t\tBlock Type Legend:\n"
                            "\t\t\tINPAD = -2\tOUTPAD = -1\n"
                            "\t\t\tLUT = 0\t\tLATCH = 1\n"
                            "\t\t\tEMPTY = 2\tLUT_AND_LATCH = 3\n\n";

// The listings are formatted on helpers borrowed from `threads` when there is a pool.
std::string echo(const std::string& blif, int lut_size, std::string& out,
                 ThreadPool* threads = nullptr) {
  ReadOutcome r = read_blif(blif, lut_size);
  EXPECT_EQ(r.status, 0) << r.out;
  ScratchDir dir;
  std::ostringstream out_stream, err_stream;
  Console console{out_stream, err_stream, false, threads};
  echo_input(r.netlist, "t.blif", "input.echo", console);
  out = out_stream.str();
  EXPECT_EQ(err_stream.str(), "");
  return read_file("input.echo");
}

TEST(Echo, LutsLatchAndPadsWithFourInputs) {
  std::string out;
  std::string file =
      echo(".model top\n.names a b x\n11 1\n.inputs a b clk\n.outputs y\n.latch x q re clk 0\n"
           ".names q a y\n1- 1\n.end\n",
           4, out);
  EXPECT_EQ(out, "Input netlist file: t.blif  Model: top\n"
                 "Primary Inputs: 3.  Primary Outputs: 1.\n"
                 "LUTs: 2.  Latches: 1.\n"
                 "Total Blocks: 7.  Total Nets: 6\n");
  // A net row gives the driver block first and then the receivers: net 0 has 3 pins, driven by
  // block 0 and read by blocks 4 and 6. A LUT or latch row gives the output net, four input slots
  // and the clock. Block 5, the latch, thus has output 5, input 4, three OPEN slots and clock net
  // 2.
  EXPECT_EQ(file, "Input netlist file: t.blif  Model: top\n"
                  "num_p_inputs: 3, num_p_outputs: 1, num_luts: 2, num_latches: 1\n"
                  "num_blocks: 7, num_nets: 6\n"
                  "\nNet\tName\t\t#Pins\tDriver\tRecvs.\n"
                  "\n0\ta\t\t3\t0\t4\t6"
                  "\n1\tb\t\t2\t1\t4"
                  "\n2\tclk\t\t2\t2\t5"
                  "\n3\ty\t\t2\t6\t3"
                  "\n4\tx\t\t2\t4\t5"
                  "\n5\tq\t\t2\t5\t6" +
                      kLegend +
                      "\nBlock\tName\t\tType\t#Nets\tOutput\tInputs\t\t\t\tClock\n\n"
                      "\n0\ta\t\t-2\t1\t0"
                      "\n1\tb\t\t-2\t1\t1"
                      "\n2\tclk\t\t-2\t1\t2"
                      "\n3\tout:y\t\t-1\t1\t3"
                      "\n4\tx\t\t0\t3\t4\t0\t1\tOPEN\tOPEN\tOPEN"
                      "\n5\tq\t\t1\t3\t5\t4\tOPEN\tOPEN\tOPEN\t2"
                      "\n6\ty\t\t0\t3\t3\t5\t0\tOPEN\tOPEN\tOPEN"
                      "\n");
}

TEST(Echo, NameWidthsRemovedInputAndSixInputs) {
  std::string out;
  std::string file = echo(
      ".model m\n.inputs abcdefg abcdefgh unused\n.outputs z\n.names abcdefg abcdefgh z\n11 1\n"
      ".end\n",
      6, out);
  EXPECT_EQ(out, "Input netlist file: t.blif  Model: m\n"
                 "Primary Inputs: 3.  Primary Outputs: 1.\n"
                 "LUTs: 1.  Latches: 0.\n"
                 "Total Blocks: 5.  Total Nets: 4\n");
  // The input nobody reads keeps its rows and still counts in the totals, but its block has type 2
  // (EMPTY) and its net has driver -1 and no receivers. Seven-character abcdefg is followed by two
  // tabs, eight-character abcdefgh by one. With six inputs, two of them used, the LUT row ends in
  // five OPEN: four inputs and the clock.
  EXPECT_EQ(file, "Input netlist file: t.blif  Model: m\n"
                  "num_p_inputs: 3, num_p_outputs: 1, num_luts: 1, num_latches: 0\n"
                  "num_blocks: 5, num_nets: 4\n"
                  "\nNet\tName\t\t#Pins\tDriver\tRecvs.\n"
                  "\n0\tabcdefg\t\t2\t0\t4"
                  "\n1\tabcdefgh\t2\t1\t4"
                  "\n2\tunused\t\t1\t-1"
                  "\n3\tz\t\t2\t4\t3" +
                      kLegend +
                      "\nBlock\tName\t\tType\t#Nets\tOutput\tInputs\t\t\t\t\t\tClock\n\n"
                      "\n0\tabcdefg\t\t-2\t1\t0"
                      "\n1\tabcdefgh\t-2\t1\t1"
                      "\n2\tunused\t\t2\t1\t2"
                      "\n3\tout:z\t\t-1\t1\t3"
                      "\n4\tz\t\t0\t3\t3\t0\t1\tOPEN\tOPEN\tOPEN\tOPEN\tOPEN"
                      "\n");
}

// The listings as printf formats them, row by row: the oracle of the hand-made formatting and
// of the rows formatted in chunks on several threads.
std::string literal_listings(const Netlist& netlist) {
  std::string text;
  char row[512];
  // Each row begins with its newline instead of ending with one, so the caller has to add the
  // final newline. Names shorter than 8 characters get a second tab to reach the next column.
  auto name_column = [&](int index, const CompactName& name) {
    std::snprintf(row, sizeof row, "\n%d\t%s\t", index, name.c_str());
    text += row;
    if (name.size() < 8)
      text += '\t';
  };
  for (int i = 0; i < netlist.num_nets(); ++i) {
    name_column(i, netlist.nets[i].name);
    std::snprintf(row, sizeof row, "%d", netlist.nets[i].num_pins);
    text += row;
    for (int block : netlist.pins(i)) {
      std::snprintf(row, sizeof row, "\t%d", block);
      text += row;
    }
  }
  text += kLegend;
  for (const Block& block : netlist.blocks) {
    // The index comes from the block's address, which works only because the loop variable is a
    // reference into netlist.blocks.
    name_column(static_cast<int>(&block - netlist.blocks.data()), block.name);
    std::snprintf(row, sizeof row, "%d\t%d", static_cast<int>(block.type), block.pin_count);
    text += row;
    // Slot 0 is the output, slots 1 to lut_size are the inputs and slot lut_size + 1 is the clock.
    // With 4 inputs a LUT or latch row shows slots 0 to 5, and other types show slot 0 alone.
    const int last = block.type == LUT || block.type == LATCH ? netlist.lut_size + 1 : 0;
    for (int j = 0; j <= last; ++j) {
      if (block.nets[j] == OPEN) {
        text += "\tOPEN";
      } else {
        std::snprintf(row, sizeof row, "\t%d", block.nets[j]);
        text += row;
      }
    }
  }
  return text;
}

// Enough nets and blocks for the listings to be formatted in many chunks, with names on both
// sides of the column width, latches, and a net of many sinks.
std::string large_blif() {
  std::string blif = ".model big\n.inputs clk in0 in_long_name\n.outputs o\n";
  const int luts = 30000;
  for (int i = 0; i < luts; ++i) {
    // Two name forms are mixed: w0 is short, while wire_100 and longer ones reach the 8 characters
    // at which a name gets a single tab.
    const std::string out = i % 3 == 0 ? "w" + std::to_string(i) : "wire_" + std::to_string(i);
    const std::string a = i == 0             ? "in0"
                          : (i - 1) % 3 == 0 ? "w" + std::to_string(i - 1)
                                             : "wire_" + std::to_string(i - 1);
    // Every LUT reads the output of the one before it. When that one also feeds a latch, as LUT 0
    // does, the second input is the latch output, here q0 for LUT 1. All other LUTs read
    // in_long_name, which gives that net its many sinks.
    const std::string b = i > 0 && (i - 1) % 7 == 0 ? "q" + std::to_string(i - 1) : "in_long_name";
    blif += ".names " + a + " " + b + " " + out + "\n11 1\n";
    if (i % 7 == 0)
      blif += ".latch " + out + " q" + std::to_string(i) + " re clk 0\n";
  }
  // The last LUT has index 29999, which is not a multiple of 3, so its output has the wire_ form.
  // A new value of luts must keep this true, or the name here matches no LUT output.
  blif += ".names wire_" + std::to_string(luts - 1) + " o\n1 1\n.end\n";
  return blif;
}

TEST(Echo, LargeListingsAsPrintfFormatsThem) {
  const std::string blif = large_blif();
  ReadOutcome r = read_blif(blif, 4);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out;
  ThreadPool threads(5);
  const std::string file = echo(blif, 4, out, &threads);
  const std::string header = "\nNet\tName\t\t#Pins\tDriver\tRecvs.\n";
  const size_t listings = file.find(header);
  ASSERT_NE(listings, std::string::npos);
  std::string expected = literal_listings(r.netlist);
  const std::string block_header = "\nBlock\tName\t\tType\t#Nets\tOutput\tInputs\t\t\t\tClock\n\n";
  expected.insert(expected.find(kLegend) + kLegend.size(), block_header);
  EXPECT_EQ(file.substr(listings + header.size()), expected + "\n");
}

TEST(Echo, UnwritableFileEndsTheRun) {
  ReadOutcome r = read_blif(".model m\n.inputs a\n.outputs z\n.names a z\n1 1\n.end\n");
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  EXPECT_THROW(echo_input(r.netlist, "t.blif", "no/such/dir/input.echo", console), RunError);
  EXPECT_NE(out.str().find("Error opening file no/such/dir/input.echo for w access.\n"),
            std::string::npos);
  // A write that fails part of the way through the listings, which are formatted in chunks.
  if (file_exists("/dev/full")) {
    ReadOutcome big = read_blif(large_blif());
    std::ostringstream big_out, big_err;
    ThreadPool threads(5);
    Console big_console{big_out, big_err, false, &threads};
    EXPECT_THROW(echo_input(big.netlist, "t.blif", "/dev/full", big_console), RunError);
    EXPECT_TRUE(big_out.str().ends_with("Error:  could not write file /dev/full.\n"))
        << big_out.str();
  }
}

} // namespace
} // namespace ploxen::test

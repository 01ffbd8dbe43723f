#include "netlist/echo.h"

#include <gtest/gtest.h>

#include "netlist_test_util.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

const std::string kLegend = "\n\n\nBlocks\t\t\tBlock Type Legend:\n"
                            "\t\t\tINPAD = -2\tOUTPAD = -1\n"
                            "\t\t\tLUT = 0\t\tLATCH = 1\n"
                            "\t\t\tEMPTY = 2\tLUT_AND_LATCH = 3\n\n";

std::string echo(const std::string& blif, int lut_size, std::string& out) {
  ReadOutcome r = read_blif(blif, lut_size);
  EXPECT_EQ(r.status, 0) << r.out;
  ScratchDir dir;
  std::ostringstream out_stream, err_stream;
  Console console{out_stream, err_stream};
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

TEST(Echo, UnwritableFileEndsTheRun) {
  ReadOutcome r = read_blif(".model m\n.inputs a\n.outputs z\n.names a z\n1 1\n.end\n");
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  EXPECT_THROW(echo_input(r.netlist, "t.blif", "no/such/dir/input.echo", console), RunError);
  EXPECT_NE(out.str().find("Error opening file no/such/dir/input.echo for w access.\n"),
            std::string::npos);
}

} // namespace
} // namespace ploxen::test

// Every vendor cell that ploxen-prep reads, instantiated directly with parameters that reach
// each of its modes (a CCU2C half with one input tied, as yosys's adders tie two, so that each
// LUT fits 4 inputs), is the cell as yosys's own simulation model defines it: yosys writes the
// instances as cells (write_blif -param, the model read as a library), and the reference is
// the same design synthesised through the model itself with the recipe (the model read with
// -defer, so that only the cells used are elaborated). ABC's dsec proves the
// prepared netlist equivalent from the initial state, so initial values count. Falling-edge
// cells are left out: they are rejected, or changed by -any_latch_type. Skips without yosys or
// ABC.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "prep/prep_test_support.h"

namespace ploxen::test {
namespace {

struct Family {
  const char* name;
  int lut_size;
  // Instances reading i[0..15] and clk, each output written o[@] (numbered in order).
  std::vector<const char*> instances;
};

const Family FAMILIES[] = {
    {"ice40",
     4,
     {
         "SB_LUT4 #(.LUT_INIT(16'hCA53)) (.I0(i[0]), .I1(i[1]), .I2(i[2]), .I3(i[3]), .O(o[@]))",
         "SB_LUT4 #(.LUT_INIT(16'h8001)) (.I0(i[4]), .I1(i[5]), .O(o[@]))",
         "SB_CARRY (.I0(i[0]), .I1(i[1]), .CI(i[2]), .CO(o[@]))",
         "SB_GB (.USER_SIGNAL_TO_GLOBAL_BUFFER(i[3]), .GLOBAL_BUFFER_OUTPUT(o[@]))",
         "SB_DFF (.C(clk), .D(i[0]), .Q(o[@]))",
         "SB_DFFE (.C(clk), .D(i[1]), .E(i[2]), .Q(o[@]))",
         "SB_DFFSR (.C(clk), .D(i[3]), .R(i[4]), .Q(o[@]))",
         "SB_DFFSS (.C(clk), .D(i[5]), .S(i[6]), .Q(o[@]))",
         "SB_DFFESR (.C(clk), .D(i[7]), .E(i[8]), .R(i[9]), .Q(o[@]))",
         "SB_DFFESS (.C(clk), .D(i[10]), .E(i[11]), .S(i[12]), .Q(o[@]))",
     }},
    {"xilinx",
     6,
     {
         "LUT1 #(.INIT(2'b01)) (.I0(i[0]), .O(o[@]))",
         "LUT2 #(.INIT(4'b0110)) (.I0(i[0]), .I1(i[1]), .O(o[@]))",
         "LUT3 #(.INIT(8'hE8)) (.I0(i[0]), .I1(i[1]), .I2(i[2]), .O(o[@]))",
         "LUT4 #(.INIT(16'h1E5A)) (.I0(i[0]), .I1(i[1]), .I2(i[2]), .I3(i[3]), .O(o[@]))",
         "LUT5 #(.INIT(32'hDEADBEEF)) (.I0(i[0]), .I1(i[1]), .I2(i[2]), .I3(i[3]), .I4(i[4]), "
         ".O(o[@]))",
         "LUT6 #(.INIT(64'h0123456789ABCDEF)) (.I0(i[0]), .I1(i[1]), .I2(i[2]), .I3(i[3]), "
         ".I4(i[4]), .I5(i[5]), .O(o[@]))",
         "LUT6_2 #(.INIT(64'hF00DCAFE12345678)) (.I0(i[5]), .I1(i[4]), .I2(i[3]), .I3(i[2]), "
         ".I4(i[1]), .I5(i[0]), .O6(o[@]), .O5(o[@]))",
         "INV (.I(i[6]), .O(o[@]))",
         "VCC (.P(o[@]))",
         "GND (.G(o[@]))",
         "IBUF (.I(i[7]), .O(o[@]))",
         "IBUFG (.I(i[8]), .O(o[@]))",
         "OBUF (.I(i[9]), .O(o[@]))",
         "BUFG (.I(i[10]), .O(o[@]))",
         "CARRY4 (.CI(i[0]), .CYINIT(i[1]), .DI(i[5:2]), .S(i[9:6]), .O(o[@+3:@]), "
         ".CO(o[@+3:@]))",
         "MUXCY (.CI(i[0]), .DI(i[1]), .S(i[2]), .O(o[@]))",
         "XORCY (.CI(i[3]), .LI(i[4]), .O(o[@]))",
         "MUXF5 (.I0(i[0]), .I1(i[1]), .S(i[2]), .O(o[@]))",
         "MUXF6 (.I0(i[3]), .I1(i[4]), .S(i[5]), .O(o[@]))",
         "MUXF7 (.I0(i[6]), .I1(i[7]), .S(i[8]), .O(o[@]))",
         "MUXF8 (.I0(i[9]), .I1(i[10]), .S(i[11]), .O(o[@]))",
         "MUXF9 (.I0(i[12]), .I1(i[13]), .S(i[14]), .O(o[@]))",
         "FDRE #(.INIT(1'b1)) (.C(clk), .CE(i[0]), .D(i[1]), .R(i[2]), .Q(o[@]))",
         "FDRE #(.INIT(1'b0), .IS_D_INVERTED(1'b1), .IS_R_INVERTED(1'b1)) (.C(clk), .CE(i[3]), "
         ".D(i[4]), .R(i[5]), .Q(o[@]))",
         "FDSE #(.INIT(1'b1)) (.C(clk), .CE(i[6]), .D(i[7]), .S(i[8]), .Q(o[@]))",
         "FDSE #(.INIT(1'b0), .IS_S_INVERTED(1'b1)) (.C(clk), .CE(i[9]), .D(i[10]), .S(i[11]), "
         ".Q(o[@]))",
     }},
    {"ecp5",
     4,
     {
         "LUT4 #(.INIT(16'hB00F)) (.A(i[0]), .B(i[1]), .C(i[2]), .D(i[3]), .Z(o[@]))",
         "LUT2 #(.INIT(4'h9)) (.A(i[4]), .B(i[5]), .Z(o[@]))",
         "PFUMX (.ALUT(i[0]), .BLUT(i[1]), .C0(i[2]), .Z(o[@]))",
         "L6MUX21 (.D0(i[3]), .D1(i[4]), .SD(i[5]), .Z(o[@]))",
         "INV (.A(i[6]), .Z(o[@]))",
         "CCU2C #(.INIT0(16'h96AA), .INIT1(16'h6996), .INJECT1_0(\"NO\"), .INJECT1_1(\"NO\")) "
         "(.CIN(i[0]), .A0(i[1]), .B0(i[2]), .C0(1'b0), .D0(1'b1), .A1(i[5]), .B1(i[6]), "
         ".C1(1'b0), .D1(1'b1), .S0(o[@]), .S1(o[@]), .COUT(o[@]))",
         "CCU2C #(.INIT0(16'h1234), .INIT1(16'hABCD), .INJECT1_0(\"YES\"), .INJECT1_1(\"NO\")) "
         "(.CIN(i[9]), .A0(i[1]), .B0(i[2]), .C0(i[3]), .D0(1'b0), .A1(i[5]), .B1(i[6]), "
         ".C1(1'b1), .D1(i[8]), .S0(o[@]), .S1(o[@]), .COUT(o[@]))",
         "TRELLIS_FF #(.CEMUX(\"CE\"), .REGSET(\"SET\")) (.CLK(clk), .CE(i[0]), .LSR(i[1]), "
         ".DI(i[2]), .Q(o[@]))",
         "TRELLIS_FF #(.CEMUX(\"INV\"), .LSRMUX(\"INV\")) (.CLK(clk), .CE(i[3]), .LSR(i[4]), "
         ".DI(i[5]), .Q(o[@]))",
         "TRELLIS_FF (.CLK(clk), .LSR(i[6]), .DI(i[7]), .Q(o[@]))",
         "FD1S3AX (.CK(clk), .D(i[0]), .Q(o[@]))",
         "FD1S3AY (.CK(clk), .D(i[1]), .Q(o[@]))",
         "FD1S3IX (.CK(clk), .CD(i[2]), .D(i[3]), .Q(o[@]))",
         "FD1S3JX (.CK(clk), .PD(i[4]), .D(i[5]), .Q(o[@]))",
         "FD1P3AX (.CK(clk), .SP(i[6]), .D(i[7]), .Q(o[@]))",
         "FD1P3AY (.CK(clk), .SP(i[8]), .D(i[9]), .Q(o[@]))",
         "FD1P3IX (.CK(clk), .SP(i[10]), .CD(i[11]), .D(i[12]), .Q(o[@]))",
         "FD1P3JX (.CK(clk), .SP(i[13]), .PD(i[14]), .D(i[15]), .Q(o[@]))",
     }},
};

// The design: every instance, its outputs numbered in order ("@+3:@" is a four-bit slice).
std::string design_of(const Family& family) {
  std::string body;
  int next = 0, cell = 0;
  for (std::string text : family.instances) {
    for (size_t at; (at = text.find("o[@+3:@]")) != std::string::npos; next += 4)
      text.replace(at, 8, "o[" + std::to_string(next + 3) + ":" + std::to_string(next) + "]");
    for (size_t at; (at = text.find("o[@]")) != std::string::npos; ++next)
      text.replace(at, 4, "o[" + std::to_string(next) + "]");
    const size_t ports = text.find(" (.");
    body +=
        "  " + text.substr(0, ports) + " c" + std::to_string(cell++) + text.substr(ports) + ";\n";
  }
  return "module cells(input clk, input [15:0] i, output [" + std::to_string(next - 1) +
         ":0] o);\n" + body + "endmodule\n";
}

// Failures name the family, not the bytes of the table row.
void PrintTo(const Family& family, std::ostream* out) {
  *out << family.name;
}

class PrepVendorModels : public ::testing::TestWithParam<Family> {};

TEST_P(PrepVendorModels, EveryCellReadIsItsSimulationModel) {
  if (!abc_installed() || !yosys_installed())
    GTEST_SKIP() << "yosys or berkeley-abc is not installed: vendor cells not proved";
  const Family& family = GetParam();
  ScratchDir scratch;
  write_file("cells.v", design_of(family));
  const std::string model = std::string("+/") + family.name + "/cells_sim.v";
  const std::string k = std::to_string(family.lut_size);
  std::string log;
  ASSERT_EQ(run_command("yosys -q -p 'read_verilog -lib " + model +
                            "; read_verilog cells.v; hierarchy -top cells; write_blif -param "
                            "cells.blif; design -reset; read_verilog -defer " +
                            model +
                            "; read_verilog cells.v; synth -flatten -top cells; async2sync; "
                            "dfflegalize -cell $_DFF_P_ 0; abc -lut " +
                            k + "; opt_clean -purge; write_blif reference.blif' 2>&1",
                        &log),
            0)
      << log;
  const RunResult prepared = run_prep({"cells.blif", "prepared.blif", "-lut_size", k});
  ASSERT_EQ(prepared.status, 0) << prepared.out << prepared.err;
  EXPECT_EQ(prepared.err, "");
  run_command("berkeley-abc -c 'dsec reference.blif prepared.blif'", &log);
  EXPECT_NE(log.find("Networks are equivalent"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Families, PrepVendorModels, ::testing::ValuesIn(FAMILIES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ploxen::test

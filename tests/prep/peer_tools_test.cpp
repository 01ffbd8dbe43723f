// Netlists as the field's tools write them: ABC's mappers (OFF-set covers, 3-token latches) and
// yosys's write_blif with its flags, flat and hierarchical. Each prepared netlist must be proved
// equivalent by ABC's cec, pass ploxen with and without clustering, and come back unchanged from
// a second run. The tests skip, saying so, when ABC or yosys is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "prep/prep_test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

// Runs ploxen-prep and every check that its output must pass.
void expect_prepared_equivalent(const std::string& input, int lut_size,
                                const std::string& reference = "") {
  // The checks below fail inside this helper, so the trace is what tells the calling loop's files
  // apart.
  SCOPED_TRACE(input);
  const std::string k = std::to_string(lut_size);
  const RunResult result = run_prep({input, "prepared.blif", "-lut_size", k});
  // A failed assertion leaves only this helper, not the calling test, so a loop goes on to its
  // next netlist. The checks below need prepared.blif and would only add noise without it.
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  std::string log;
  // With no reference the input is its own reference, which requires that ABC can read it.
  // Otherwise both sides are cut at their latches, and cec is left with plain logic whose ports
  // carry the latch names.
  if (reference.empty()) {
    EXPECT_TRUE(abc_equivalent(input, "prepared.blif", &log)) << log;
  } else {
    // Latches matched by name: the reference has them in another order.
    write_file("cut_reference.blif", cut_latches(read_file(reference)));
    write_file("cut_prepared.blif", cut_latches(read_file("prepared.blif")));
    EXPECT_TRUE(abc_equivalent("cut_reference.blif", "cut_prepared.blif", &log)) << log;
  }
  expect_ploxen_accepts("prepared.blif", lut_size);
  const RunResult again = run_prep({"prepared.blif", "again.blif", "-lut_size", k});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(read_file("again.blif"), read_file("prepared.blif"));
}

TEST(PrepPeerTools, AbcMappedNetlistsArePreparedEquivalently) {
  if (!abc_installed())
    GTEST_SKIP() << "berkeley-abc is not installed: ABC-written netlists not checked";
  if (!fs::exists(benchmarks_dir()))
    GTEST_SKIP() << "no shared benchmarks in " << benchmarks_dir();
  // The size must equal the K in the commands, since it is passed on to ploxen-prep and ploxen as
  // their limit.
  struct Mapping {
    const char* commands;
    int lut_size;
  };
  // The rows take different routes to a LUT netlist: the classic mapper, structural choices before
  // mapping, the newer & commands, and two passes that rework the LUTs after mapping.
  const Mapping mappings[] = {
      {"strash; if -K 4", 4},
      {"strash; dch; if -K 6", 6},
      {"strash; &get -n; &if -K 4; &put", 4},
      {"strash; if -K 4; mfs", 4},
      {"strash; if -K 4; lutpack", 4},
  };
  // A sequential circuit (ABC writes `.latch in out init`) and a combinational one.
  for (const char* circuit : {"b13_k4", "sin_k4"}) {
    for (const Mapping& m : mappings) {
      SCOPED_TRACE(std::string(circuit) + ": " + m.commands);
      // Every pair of circuit and mapping writes abc.blif, prepared.blif and the rest under the
      // same names, so each gets its own directory.
      ScratchDir scratch;
      const std::string source = (benchmarks_dir() / (std::string(circuit) + ".blif")).string();
      // The single quotes keep the shell from reading the semicolons and the & of the mapper
      // commands as its own syntax.
      ASSERT_EQ(run_command("berkeley-abc -c 'read_blif " + source + "; " + m.commands +
                            "; write_blif abc.blif'"),
                0);
      expect_prepared_equivalent("abc.blif", m.lut_size);
    }
  }
}

// Constant-0 LUTs keep their inputs; the form they are written in must be one ABC reads.
TEST(PrepPeerTools, ConstantZeroLutsAreReadByAbc) {
  if (!abc_installed())
    GTEST_SKIP() << "berkeley-abc is not installed: constant LUTs not checked";
  ScratchDir scratch;
  fs::copy_file(fixture_dir() / "prep" / "constant_zero.blif", "in.blif");
  // Here cec has to load both the input and the prepared file, so a form of constant LUT that ABC
  // cannot read fails as not equivalent.
  expect_prepared_equivalent("in.blif", 4);
}

// FLATTEN is a marker that synthesis() replaces. The flip-flop passes come before abc because they
// can add logic around the flip-flops, and that logic must still be mapped to LUTs. The script is
// passed in single quotes, so the shell leaves $_DFF_P_ alone.
const char* const SYNTHESIS =
    "read_verilog " PLOXEN_SOURCE_DIR "/examples/blinker.v; synth -top blinker FLATTEN; "
    "async2sync; dfflegalize -cell $_DFF_P_ 0; abc -lut 4; opt_clean -purge; ";

// The 7 is the length of the marker, which must occur in the script exactly once. Replacing it
// with nothing makes synth keep the module hierarchy.
std::string synthesis(bool flatten) {
  std::string script = SYNTHESIS;
  script.replace(script.find("FLATTEN"), 7, flatten ? "-flatten" : "");
  return script;
}

TEST(PrepPeerTools, YosysNetlistsAreWrittenWithEveryFlag) {
  if (!abc_installed() || !yosys_installed())
    GTEST_SKIP() << "yosys or berkeley-abc is not installed: yosys-written netlists not checked";
  // Flags for one write_blif call and the suffix of its file: conn is written to flat_conn.blif.
  struct Variant {
    const char* file;
    const char* flags;
  };
  // The plain row must stay, because the two -icells rows are compared with its file. The order is
  // free, since all files are written before the first one is checked.
  const Variant variants[] = {
      {"plain", ""},
      {"conn", "-conn"},
      {"param", "-param"},
      {"attr", "-attr"},
      {"cname", "-cname"},
      {"iname", "-iname -iattr"},
      {"impltf", "-impltf"},
      {"noalias", "-noalias"},
      {"gates", "-gates"},
      {"all", "-conn -param -attr -cname -iname -iattr -impltf"},
      // Cells as yosys has them: $lut (its function in .param LUT) and $_DFF_P_.
      {"icells", "-icells -param"},
      {"icells_gates", "-icells -gates -param -cname"},
  };
  ScratchDir scratch;
  // One synthesis is followed by one write per row, so the files differ only in how the same
  // design is written down.
  std::string script = synthesis(true);
  for (const Variant& v : variants)
    script += std::string("write_blif ") + v.flags + " flat_" + v.file + ".blif; ";
  std::string log;
  ASSERT_EQ(run_command("yosys -q -p '" + script + "'", &log), 0) << log;
  for (const Variant& v : variants) {
    // ABC cannot read yosys's cells: those files are compared with the plain one.
    const bool cells = std::string(v.flags).find("-icells") != std::string::npos;
    // The ten rows without -icells are checked against their own input, the other two against
    // flat_plain.blif with the latches cut.
    expect_prepared_equivalent(std::string("flat_") + v.file + ".blif", 4,
                               cells ? "flat_plain.blif" : "");
  }
}

TEST(PrepPeerTools, YosysHierarchyIsFlattened) {
  if (!abc_installed() || !yosys_installed())
    GTEST_SKIP() << "yosys or berkeley-abc is not installed: yosys hierarchies not checked";
  ScratchDir scratch;
  std::string log;
  // The reset between the two syntheses drops the modules of the first, so that the same source
  // can be read again. The flat result then serves as the reference for both hierarchical files.
  const std::string script = synthesis(false) +
                             "write_blif hier.blif; write_blif -conn -cname -impltf hier_conn.blif;"
                             " design -reset; " +
                             synthesis(true) + "write_blif flat.blif";
  ASSERT_EQ(run_command("yosys -q -p '" + script + "'", &log), 0) << log;
  for (const char* file : {"hier.blif", "hier_conn.blif"}) {
    expect_prepared_equivalent(file, 4, "flat.blif");
    // Makes sure that the input really had an instance to flatten; if yosys had dissolved it
    // already, the checks above would prove nothing about hierarchy.
    EXPECT_NE(read_file(file).find(".subckt counter4"), std::string::npos);
  }
}

TEST(PrepPeerTools, YosysCellsLeftUnmappedAreRejectedWithARecipeThatWorks) {
  if (!yosys_installed())
    GTEST_SKIP() << "yosys is not installed: yosys cells not checked";
  ScratchDir scratch;
  write_file("async.v", "module async(input clk, input rst, input d, output reg q);\n"
                        "  always @(posedge clk or posedge rst) if (rst) q <= 0; else q <= d;\n"
                        "endmodule\n");
  std::string log;
  const std::string script =
      "read_verilog async.v; synth -lut 4 -top async; write_blif async.blif; design -reset; "
      "read_verilog async.v; synth -flatten -top async; async2sync; dfflegalize -cell $_DFF_P_ 0; "
      "abc -lut 4; opt_clean -purge; write_blif recipe.blif; design -reset; "
      "read_verilog " PLOXEN_SOURCE_DIR "/examples/blinker.v; synth -flatten -top blinker; "
      "abc -lut 4; opt_clean -purge; write_blif -icells cells.blif";
  ASSERT_EQ(run_command("yosys -q -p '" + script + "'", &log), 0) << log;
  const RunResult async = run_prep({"async.blif", "out.blif"});
  EXPECT_EQ(async.status, 1);
  EXPECT_NE(async.err.find("the yosys cell $_DFF_PP0_ is a flip-flop with an asynchronous set, "
                           "reset or load"),
            std::string::npos)
      << async.err;
  // The hint is the whole recipe, on a line of its own.
  EXPECT_NE(async.err.find("\n  yosys -p 'read_verilog DESIGN.v; synth -flatten -top TOP; "
                           "async2sync; dfflegalize -cell $_DFF_P_ 0; abc -lut K;"),
            std::string::npos)
      << async.err;
  const RunResult followed = run_prep({"recipe.blif", "out.blif"});
  EXPECT_EQ(followed.status, 0) << followed.err;
  const RunResult cells = run_prep({"cells.blif", "cells_out.blif"});
  EXPECT_EQ(cells.status, 1);
  EXPECT_NE(cells.err.find("the yosys cell $lut comes without its LUT parameter"),
            std::string::npos)
      << cells.err;
  EXPECT_NE(cells.err.find("write_blif -param"), std::string::npos);
  EXPECT_FALSE(file_exists("cells_out.blif"));
}

TEST(PrepPeerTools, FallingEdgeAndVendorNetlistsGetHintsThatWork) {
  if (!yosys_installed())
    GTEST_SKIP() << "yosys is not installed: falling-edge and vendor netlists not checked";
  ScratchDir scratch;
  write_file("falling.v", "module falling(input clk, input d, input en, output reg q, output reg "
                          "p);\n  always @(negedge clk) if (en) q <= d;\n"
                          "  always @(posedge clk) p <= q;\nendmodule\n");
  std::string log;
  const std::string script =
      "read_verilog falling.v; synth -flatten -top falling; async2sync; dfflegalize -cell $_DFF_P_ "
      "0; abc -lut 4; opt_clean -purge; write_blif inverted.blif; design -reset; "
      "read_verilog falling.v; synth -lut 4 -top falling; write_blif cells.blif; design -reset; "
      "read_verilog async.v; synth_ice40 -top async -blif ice40.blif";
  write_file("async.v", "module async(input clk, input rst, input d, output reg q);\n"
                        "  always @(posedge clk or posedge rst) if (rst) q <= 0; else q <= d;\n"
                        "endmodule\n");
  ASSERT_EQ(run_command("yosys -q -p '" + script + "'", &log), 0) << log;
  // Through the recipe the falling edge becomes an inverter in front of the clock; synth -lut
  // leaves the cell.
  const std::pair<const char*, const char*> falling[] = {
      {"inverted.blif", "'q' (clock 'clk' through the inverter '"},
      {"cells.blif", "'q' (fe, clock 'clk', the cell $_DFFE_NP_"},
  };
  for (const auto& [file, finding] : falling) {
    SCOPED_TRACE(file);
    const RunResult rejected = run_prep({file, "out.blif"});
    EXPECT_EQ(rejected.status, 1);
    EXPECT_NE(rejected.err.find("1 flip-flop(s) switch on the falling edge of their clock"),
              std::string::npos)
        << rejected.err;
    EXPECT_NE(rejected.err.find(finding), std::string::npos) << rejected.err;
    EXPECT_NE(rejected.err.find("-any_latch_type"), std::string::npos);
    EXPECT_NE(rejected.err.find("changes the circuit's behaviour"), std::string::npos);
  }
  for (const char* file : {"inverted.blif", "cells.blif"}) {
    SCOPED_TRACE(file);
    const RunResult forced = run_prep({file, "out.blif", "-any_latch_type"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    expect_ploxen_accepts("out.blif", 4);
  }
  // A vendor flip-flop with an asynchronous reset is named, with the recipe that removes it.
  const RunResult vendor = run_prep({"ice40.blif", "out.blif"});
  EXPECT_EQ(vendor.status, 1);
  EXPECT_NE(vendor.err.find("'SB_DFFR' (a flip-flop with an asynchronous reset, line "),
            std::string::npos)
      << vendor.err;
  EXPECT_NE(vendor.err.find("\n  yosys -p 'read_verilog DESIGN.v; synth -flatten -top TOP; "
                            "async2sync; dfflegalize -cell $_DFF_P_ 0; abc -lut K"),
            std::string::npos);
}

// synth -lut K; write_blif drops the initial values of flip-flop cells: the prepared netlist
// then powers up otherwise than the design, and ploxen-prep says so, naming the recipe, whose
// netlist keeps them and is the design's circuit from its initial state.
TEST(PrepPeerTools, LostInitialValuesAreWarnedAboutWithTheRecipeThatKeepsThem) {
  if (!yosys_installed() || !abc_installed())
    GTEST_SKIP() << "yosys or berkeley-abc is not installed: lost initial values not checked";
  ScratchDir scratch;
  const std::string read =
      "read_verilog " + (fixture_dir() / "prep" / "designs" / "vendor_mix.v").string();
  std::string log;
  ASSERT_EQ(run_command("yosys -q -p '" + read +
                            "; synth -lut 4 -top vendor_mix; write_blif first.blif; "
                            "design -reset; " +
                            read +
                            "; synth_ecp5 -top vendor_mix; write_blif -param ecp5.blif; "
                            "design -reset; " +
                            read +
                            "; synth -flatten -top vendor_mix; async2sync; dfflegalize -cell "
                            "$_DFF_P_ 0; abc -lut 4; opt_clean -purge; write_blif recipe.blif'",
                        &log),
            0)
      << log;
  const RunResult first = run_prep({"first.blif", "first_prep.blif"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("ploxen-prep: warning: "), std::string::npos) << first.err;
  EXPECT_NE(first.err.find(" flip-flop cell(s) carry no initial value; yosys's write_blif "
                           "drops them"),
            std::string::npos)
      << first.err;
  EXPECT_NE(first.err.find("\n  yosys -p 'read_verilog DESIGN.v; synth -flatten -top TOP; "
                           "async2sync; dfflegalize -cell $_DFF_P_ 0; abc -lut 4;"),
            std::string::npos)
      << first.err;
  EXPECT_NE(first.out.find(" of them without an initial value"), std::string::npos) << first.out;
  // The recipe's netlist and the ECP5 netlist keep the values: no warning, and they agree.
  for (const std::string kept : {"recipe", "ecp5"}) {
    const RunResult result = run_prep({kept + ".blif", kept + "_prep.blif"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "") << kept;
  }
  run_command("berkeley-abc -c 'dsec recipe_prep.blif ecp5_prep.blif'", &log);
  EXPECT_NE(log.find("Networks are equivalent"), std::string::npos) << log;
  run_command("berkeley-abc -c 'dsec recipe_prep.blif first_prep.blif'", &log);
  EXPECT_NE(log.find("NOT EQUIVALENT"), std::string::npos) << log;
}

} // namespace
} // namespace ploxen::test

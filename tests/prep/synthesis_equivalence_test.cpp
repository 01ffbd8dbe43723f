// What a yosys user writes first, `synth -lut 4; write_blif`, leaves flip-flops with enables and
// synchronous resets as yosys cells. ploxen-prep's netlist of it must be the circuit that yosys's
// own mapping of those cells into plain flip-flops gives (async2sync; dfflegalize -cell $_DFF_P_
// 0; abc -lut 4): ABC's dsec proves the two sequentially equivalent, however the latches are
// named and ordered. The prepared netlist then goes through ploxen, clustered and not, and
// ploxen-check, whose rebuilt netlist is proved equivalent too. Skips without yosys or ABC.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "prep/prep_test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

// ABC's verdict on two sequential netlists (dsec; cec when they have no latches, which dsec
// refuses); the log in *log.
bool sequentially_equivalent(const std::string& first, const std::string& second,
                             std::string* log) {
  run_command("berkeley-abc -c 'dsec " + first + " " + second + "'", log);
  if (log->find("has no latches") != std::string::npos)
    run_command("berkeley-abc -c 'cec " + first + " " + second + "'", log);
  return log->find("Networks are equivalent") != std::string::npos;
}

// Packs the prepared netlist with these options; ploxen-check must accept the result and
// rebuild a netlist equivalent to the reference.
void expect_packed_and_checked(const std::vector<std::string>& options,
                               const std::string& reference) {
  std::vector<std::string> check_options;
  for (const std::string& option : options)
    if (option != "-no_clustering")
      check_options.push_back(option);
  ASSERT_NO_FATAL_FAILURE(pack_and_rebuild(options, check_options));
  std::string log;
  EXPECT_TRUE(sequentially_equivalent(reference, "rebuilt.blif", &log)) << log;
}

void expect_prepared_like_reference(const std::string& input, const std::string& reference) {
  SCOPED_TRACE(input);
  const RunResult result = run_prep({input, "prepared.blif"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  std::string log;
  EXPECT_TRUE(sequentially_equivalent(reference, "prepared.blif", &log)) << log;
  expect_packed_and_checked({"-no_clustering"}, reference);
  expect_packed_and_checked({"-cluster_size", "4", "-inputs_per_cluster", "10"}, reference);
  const RunResult again = run_prep({"prepared.blif", "again.blif"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(read_file("again.blif"), read_file("prepared.blif"));
}

// The yosys script that writes the design as `synth -lut 4` leaves it (in each of write_blif's
// forms of cells), then the reference as the recipe maps it.
std::string synthesis_script(const std::string& read, const std::string& top) {
  return read + "; synth -lut 4 -top " + top +
         "; write_blif lut.blif; write_blif -gates gates.blif; write_blif -icells -param "
         "cells.blif; write_blif -icells -gates -param cell_gates.blif; write_blif -impltf "
         "-cname -conn -param -attr flags.blif; design -reset; " +
         read + "; synth -flatten -top " + top +
         "; async2sync; dfflegalize -cell $_DFF_P_ 0; abc -lut 4; opt_clean -purge; write_blif "
         "reference.blif";
}

TEST(PrepSynthesis, SynthLutNetlistsAreTheRecipesCircuit) {
  if (!abc_installed() || !yosys_installed())
    GTEST_SKIP() << "yosys or berkeley-abc is not installed: synth -lut netlists not proved";
  const fs::path designs = fixture_dir() / "prep" / "designs";
  struct Design {
    std::string read, top;
  };
  const Design cases[] = {
      {"read_verilog " PLOXEN_SOURCE_DIR "/examples/blinker.v", "blinker"},
      {"read_blif " PLOXEN_SOURCE_DIR "/examples/counter3.blif", "counter3"},
      {"read_verilog " + (designs / "enables.v").string(), "enables"},
      {"read_verilog " + (designs / "sync_resets.v").string(), "sync_resets"},
      {"read_verilog " + (designs / "reset_and_enable.v").string(), "reset_and_enable"},
      {"read_verilog " + (designs / "generated.v").string(), "generated"},
      {"read_verilog " + (designs / "fifo.v").string(), "fifo"},
  };
  for (const Design& design : cases) {
    SCOPED_TRACE(design.top);
    ScratchDir scratch;
    fs::create_directories("outp");
    std::string log;
    ASSERT_EQ(run_command("yosys -q -p '" + synthesis_script(design.read, design.top) + "'", &log),
              0)
        << log;
    for (const char* file :
         {"lut.blif", "gates.blif", "cells.blif", "cell_gates.blif", "flags.blif"})
      expect_prepared_like_reference(file, "reference.blif");
  }
}

// Every rising-edge synchronous flip-flop cell of yosys, instantiated directly, is the cell as
// yosys itself defines it.
TEST(PrepSynthesis, EveryRisingEdgeFlipFlopCellIsYosyssOwn) {
  if (!abc_installed() || !yosys_installed())
    GTEST_SKIP() << "yosys or berkeley-abc is not installed: flip-flop cells not proved";
  std::vector<std::string> cells = {"$_DFF_P_", "$_DFFE_PP_", "$_DFFE_PN_"};
  for (const char* reset : {"PP0", "PP1", "PN0", "PN1"}) {
    cells.push_back(std::string("$_SDFF_") + reset + "_");
    for (const char* enable : {"P", "N"}) {
      cells.push_back(std::string("$_SDFFE_") + reset + enable + "_");
      cells.push_back(std::string("$_SDFFCE_") + reset + enable + "_");
    }
  }
  std::string verilog = "module all_cells(input c, input d, input e, input r, output [" +
                        std::to_string(cells.size() - 1) + ":0] q);\n";
  for (size_t i = 0; i < cells.size(); ++i) {
    std::string pins = ".C(c), .D(d ^ q[" + std::to_string((i + 1) % cells.size()) + "])";
    if (cells[i].find('E') != std::string::npos)
      pins += ", .E(e)";
    if (cells[i].find("SDFF") != std::string::npos)
      pins += ", .R(r)";
    verilog += "  \\" + cells[i] + " f" + std::to_string(i) + " (" + pins + ", .Q(q[" +
               std::to_string(i) + "]));\n";
  }
  verilog += "endmodule\n";
  ScratchDir scratch;
  write_file("all_cells.v", verilog);
  std::string log;
  ASSERT_EQ(run_command(
                "yosys -q -p 'read_verilog -icells all_cells.v; hierarchy -top all_cells; "
                "techmap; abc -lut 4; opt_clean; write_blif cells.blif; write_blif "
                "-icells -gates -param cell_gates.blif; dfflegalize -cell $_DFF_P_ 0; abc -lut 4; "
                "opt_clean -purge; write_blif reference.blif'",
                &log),
            0)
      << log;
  for (const char* file : {"cells.blif", "cell_gates.blif"}) {
    SCOPED_TRACE(file);
    const RunResult result = run_prep({file, "prepared.blif"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(sequentially_equivalent("reference.blif", "prepared.blif", &log)) << log;
  }
}

} // namespace
} // namespace ploxen::test

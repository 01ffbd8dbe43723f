// The netlists of yosys's vendor flows, synth_ice40, synth_xilinx and synth_ecp5 written with
// write_blif -param (and with -gates, as their own -blif option writes them), are the designs'
// circuits: ABC's dsec proves each prepared netlist equivalent to ploxen-prep's netlist of
// yosys's generic mapping (synth -lut 4) of the same design or, for a design that sets initial
// values, of the recipe's mapping, which keeps them. ploxen then packs it and ploxen-check's
// netlist rebuilt from the packing is proved equivalent to it. Skips without yosys or ABC.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "prep/prep_test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

struct Family {
  const char* name;
  const char* synth; // without memories and DSPs, which no LUT netlist holds
  int lut_size;
};

const Family FAMILIES[] = {
    {"ice40", "synth_ice40 -nobram", 4},
    {"xilinx", "synth_xilinx -nosrl -nolutram -nobram -nodsp", 6},
    {"ecp5", "synth_ecp5 -nobram -nolutram -nodsp", 4},
};

// The netlist with every latch starting at 0. A design that sets no initial values leaves them
// open, and a vendor netlist may fix them (ECP5's flip-flops start at their reset value): such
// netlists are compared from the all-zero state, as ABC takes the generic mapping's.
std::string from_zero(const std::string& blif) {
  std::istringstream in(blif);
  std::string out, joined;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\\') {
      joined += line.substr(0, line.size() - 1) + " ";
      continue;
    }
    line = joined + line;
    joined.clear();
    if (line.rfind(".latch ", 0) == 0)
      line = line.substr(0, line.find_last_of(' ')) + " 0";
    out += line + "\n";
  }
  return out;
}

bool sequentially_equivalent(const std::string& first, const std::string& second,
                             std::string* log) {
  run_command("berkeley-abc -c 'dsec " + first + " " + second + "'", log);
  return log->find("Networks are equivalent") != std::string::npos;
}

struct Design {
  std::string file, top;
  bool initial_values; // compared with the recipe's mapping, which keeps them
};

std::vector<Design> designs() {
  const fs::path dir = fixture_dir() / "prep" / "designs";
  return {
      {PLOXEN_SOURCE_DIR "/examples/blinker.v", "blinker", false},
      {(dir / "enables.v").string(), "enables", false},
      {(dir / "sync_resets.v").string(), "sync_resets", false},
      {(dir / "reset_and_enable.v").string(), "reset_and_enable", false},
      {(dir / "generated.v").string(), "generated", false},
      {(dir / "fifo.v").string(), "fifo", false},
      {(dir / "vendor_mix.v").string(), "vendor_mix", true},
  };
}

std::string flow_script(const Family& family, const Design& design) {
  const std::string read = "read_verilog " + design.file;
  return read + "; " + family.synth + " -top " + design.top +
         "; write_blif -param vendor.blif; write_blif -gates -attr -param vendor_gates.blif; "
         "design -reset; " +
         read + "; synth -lut " + std::to_string(family.lut_size) + " -top " + design.top +
         "; write_blif generic.blif; design -reset; " + read + "; synth -flatten -top " +
         design.top + "; async2sync; dfflegalize -cell $_DFF_P_ 0; abc -lut " +
         std::to_string(family.lut_size) + "; opt_clean -purge; write_blif recipe.blif";
}

// Failures name the family, not the bytes of the table row.
void PrintTo(const Family& family, std::ostream* out) {
  *out << family.name;
}

class PrepVendorFlows : public ::testing::TestWithParam<Family> {};

TEST_P(PrepVendorFlows, PreparedNetlistsAreTheGenericMappingsCircuit) {
  if (!abc_installed() || !yosys_installed())
    GTEST_SKIP() << "yosys or berkeley-abc is not installed: vendor netlists not proved";
  const Family& family = GetParam();
  for (const Design& design : designs()) {
    SCOPED_TRACE(design.top);
    ScratchDir scratch;
    fs::create_directories("outp");
    std::string log;
    ASSERT_EQ(run_command("yosys -q -p '" + flow_script(family, design) + "'", &log), 0) << log;
    const std::string k = std::to_string(family.lut_size);
    const RunResult reference = run_prep(
        {design.initial_values ? "recipe.blif" : "generic.blif", "reference.blif", "-lut_size", k});
    ASSERT_EQ(reference.status, 0) << reference.err;
    auto proved = [&](const std::string& file) {
      if (design.initial_values)
        return sequentially_equivalent("reference.blif", file, &log);
      write_file("zero.blif", from_zero(read_file(file)));
      return sequentially_equivalent("reference.blif", "zero.blif", &log);
    };
    for (const char* file : {"vendor_gates.blif", "vendor.blif"}) {
      SCOPED_TRACE(file);
      const RunResult prepared = run_prep({file, "prepared.blif", "-lut_size", k});
      ASSERT_EQ(prepared.status, 0) << prepared.out << prepared.err;
      EXPECT_NE(prepared.out.find("vendor LUT cell(s) written as LUTs"), std::string::npos)
          << prepared.out;
      EXPECT_TRUE(proved("prepared.blif")) << log;
    }
    const std::vector<std::string> options = {"-lut_size",           k,   "-cluster_size", "4",
                                              "-inputs_per_cluster", "10"};
    ASSERT_NO_FATAL_FAILURE(pack_and_rebuild(options, options));
    // A .net file holds no initial values: the packing is the prepared netlist from zero.
    write_file("prepared_zero.blif", from_zero(read_file("prepared.blif")));
    write_file("rebuilt_zero.blif", from_zero(read_file("rebuilt.blif")));
    EXPECT_TRUE(sequentially_equivalent("prepared_zero.blif", "rebuilt_zero.blif", &log)) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, PrepVendorFlows, ::testing::ValuesIn(FAMILIES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ploxen::test

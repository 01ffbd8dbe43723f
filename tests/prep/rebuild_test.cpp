// The whole path from the field's tools to a checked ".net" file: a prepared netlist is packed by
// ploxen (clustered and unclustered), ploxen-check rebuilds a flat BLIF netlist from the ".net"
// file and the truth-table file, and ABC's cec proves the rebuilt netlist equivalent to the
// prepared one (latches matched by name). Skips when ABC or yosys is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/prep_test_support.h"

namespace ploxen::test {
namespace {

// Packs prepared.blif with these options and checks the rebuilt netlist.
void expect_rebuilt_equivalent(const std::vector<std::string>& options,
                               const std::vector<std::string>& check_options) {
  ASSERT_NO_FATAL_FAILURE(pack_and_rebuild(options, check_options));
  std::string log;
  write_file("cut_prepared.blif", cut_latches(read_file("prepared.blif")));
  write_file("cut_rebuilt.blif", cut_latches(read_file("rebuilt.blif")));
  EXPECT_TRUE(abc_equivalent("cut_prepared.blif", "cut_rebuilt.blif", &log)) << log;
}

void expect_packings_rebuilt(const std::string& input) {
  SCOPED_TRACE(input);
  const RunResult prepared = run_prep({input, "prepared.blif"});
  ASSERT_EQ(prepared.status, 0) << prepared.err;
  expect_rebuilt_equivalent({"-no_clustering"}, {});
  expect_rebuilt_equivalent({"-cluster_size", "4", "-inputs_per_cluster", "10"},
                            {"-cluster_size", "4", "-inputs_per_cluster", "10"});
}

TEST(PrepRebuild, PackedNetlistsOfPreparedInputsAreEquivalent) {
  if (!abc_installed() || !yosys_installed())
    GTEST_SKIP() << "yosys or berkeley-abc is not installed: packed netlists not rebuilt";
  ScratchDir scratch;
  std::filesystem::create_directories("outp");
  std::string log;
  ASSERT_EQ(run_command("yosys -q -p 'read_verilog " PLOXEN_SOURCE_DIR
                        "/examples/blinker.v; synth -flatten -top blinker; async2sync; "
                        "dfflegalize -cell $_DFF_P_ 0; abc -lut 4; opt_clean -purge; "
                        "write_blif yosys.blif'",
                        &log),
            0)
      << log;
  expect_packings_rebuilt("yosys.blif");
  // ABC's covers (many of them OFF-sets) and its clockless latches.
  const std::string b13 = (benchmarks_dir() / "b13_k4.blif").string();
  if (std::filesystem::exists(b13)) {
    ASSERT_EQ(run_command("berkeley-abc -c 'read_blif " + b13 +
                          "; strash; if -K 4; write_blif abc.blif'"),
              0);
    expect_packings_rebuilt("abc.blif");
  }
}

} // namespace
} // namespace ploxen::test

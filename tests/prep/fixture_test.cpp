// One small hand-written netlist per construct that ploxen-prep reads, with the whole result
// compared byte for byte: exit status, standard output, standard error and every file written
// (the netlist, the name map; a failed run must leave no file). Set PLOXEN_UPDATE_GOLDEN=1 to
// rewrite the expected files, then review every change by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "prep/prep_test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

// One input file with one set of command-line options, run as a case of its own.
struct FixtureCase {
  const char* name;
  std::vector<std::string> options;
};

const FixtureCase CASES[] = {
    {"offset_cover", {}},
    {"repeated_inputs", {}},
    {"constants", {}},
    {"buffers", {}},
    {"merge_after_collapse", {}},
    {"dead_logic", {}},
    {"latch_forms", {}},
    {"latch_forms", {"-clock", "ck"}},
    {"yosys_dff", {}},
    {"yosys_enable_ff", {}},
    {"yosys_sync_reset_ff", {}},
    {"yosys_reset_enable_ff", {}},
    {"yosys_negedge_ff", {}},
    {"yosys_negedge_ff", {"-any_latch_type"}},
    {"clock_inverter", {}},
    {"clock_inverter", {"-any_latch_type"}},
    {"implicit_constants", {}},
    {"hierarchy", {}},
    {"shared_port_net", {}},
    {"constant_collision", {}},
    {"constant_zero", {}},
    {"names", {}},
    {"names", {"-name_map", "renamed.txt"}},
    {"lines", {}},
    {"long_line", {}},
    {"annotations", {}},
    {"loop", {}},
    {"any_latch_type", {"-any_latch_type"}},
    {"err_latch_type", {}},
    {"err_mixed_cover", {}},
    {"err_wide_lut", {}},
    {"err_wide_lut", {"-lut_size", "5"}},
    {"err_undriven", {}},
    {"err_undriven_buffered", {}},
    {"err_yosys_cell", {}},
    {"err_async_ff", {}},
    {"err_latch_cell", {}},
    {"err_ff_cell_wide", {"-lut_size", "3"}},
    {"err_undefined_model", {}},
    {"err_vendor_cells", {}},
    {"err_gate", {}},
    {"err_clock_in_lut", {}},
    {"err_two_drivers", {}},
    {"err_bad_row", {}},
    {"err_blackbox", {}},
    {"err_latch_fields", {}},
    {"err_latch_init", {}},
    {"err_unknown_directive", {}},
    {"err_row_outside", {}},
    {"err_no_port", {}},
    {"err_recursive", {}},
    {"err_dff_n", {}},
    {"err_clock_not_input", {}},
    {"err_lut_cell_no_param", {}},
    {"vendor_ice40", {}},
    {"vendor_xilinx", {}},
    {"vendor_ecp5", {}},
    {"err_vendor_lut_no_param", {}},
    {"err_nul", {}},
    {"err_nul_in_comment", {}},
};

// Names the expected file, so two rows must never give the same label. The row names with
// -name_map renamed.txt becomes names_name_map_renamed.txt: the leading dash of an option is
// dropped and the parts are joined by underscores.
std::string case_label(const FixtureCase& c) {
  std::string label = c.name;
  for (const std::string& option : c.options)
    label += option[0] == '-' ? "_" + option.substr(1) : "_" + option;
  return label;
}

// Without the option the size is 4. The value is taken from the entry after -lut_size, so a row
// must not end with the option itself.
int lut_size_of(const FixtureCase& c) {
  auto it = std::find(c.options.begin(), c.options.end(), "-lut_size");
  return it == c.options.end() ? 4 : std::stoi(*(it + 1));
}

// Everything the run produced, in one text: status, both streams, then each file.
std::string run_record(const RunResult& result) {
  std::string record = "status " + std::to_string(result.status) + "\n";
  record += "--- stdout\n" + result.out + "--- stderr\n" + result.err;
  // Directory order is unspecified, so the names are sorted to keep the record stable. Only the
  // input is left out, which means that a stray temporary file shows up as a difference.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(fs::current_path()))
    if (entry.path().filename() != "in.blif")
      files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  for (const std::string& file : files)
    record += "--- " + file + "\n" + read_file(file);
  return record;
}

TEST(PrepFixtures, EachConstructGivesTheExpectedNetlistOrError) {
  const fs::path dir = fixture_dir() / "prep";
  const bool update = std::getenv("PLOXEN_UPDATE_GOLDEN") != nullptr;
  for (const FixtureCase& c : CASES) {
    const std::string label = case_label(c);
    SCOPED_TRACE(label);
    ScratchDir scratch;
    // The fixed name keeps the path of the fixture directory out of messages that quote their
    // input, so the expected text does not depend on where the sources lie.
    fs::copy_file(dir / (std::string(c.name) + ".blif"), "in.blif");
    std::vector<std::string> args{"in.blif", "out.blif"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult result = run_prep(args);
    // Taken before the checks below, because they put more files into the same directory and the
    // record lists whatever it finds there.
    const std::string record = run_record(result);
    const fs::path golden = dir / (label + ".expected");
    // In update mode the comparison that follows reads back what was just written, so it cannot
    // catch a wrong result; the checks on a successful run still count.
    if (update)
      write_file(golden, record);
    EXPECT_EQ(record, read_file(golden));
    if (result.status == 0) {
      // The second run and this check need the same LUT size as the first, or a netlist made for 5
      // inputs would be judged against 4.
      expect_ploxen_accepts("out.blif", lut_size_of(c));
      // Its own output again: nothing changes.
      const RunResult again =
          run_prep({"out.blif", "again.blif", "-lut_size", std::to_string(lut_size_of(c))});
      EXPECT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(read_file("again.blif"), read_file("out.blif"));
      // Equal files are not enough: the report must also say that nothing was changed.
      EXPECT_NE(again.out.find("nothing to change"), std::string::npos) << again.out;
    }
  }
}

// Status 2 is kept for a wrong command line, while a bad netlist or an unusable file gives 1.
TEST(PrepCommandLine, UsageErrorsExitWithStatusTwo) {
  ScratchDir scratch;
  // The netlist itself is valid, so each failure below can come only from the arguments.
  write_file("in.blif", ".model m\n.inputs a\n.outputs a\n.end\n");
  // In order: paths missing or one too many, a size of 8, a size with a trailing letter, an option
  // without its value, a clock name with a space in it, and an unknown option.
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"in.blif"},
      {"in.blif", "out.blif", "extra.blif"},
      {"in.blif", "out.blif", "-lut_size", "8"},
      {"in.blif", "out.blif", "-lut_size", "4x"},
      {"in.blif", "out.blif", "-lut_size"},
      {"in.blif", "out.blif", "-clock", "two words"},
      {"in.blif", "out.blif", "-frobnicate"},
  };
  for (const auto& args : wrong) {
    const RunResult result = run_prep(args);
    EXPECT_EQ(result.status, 2) << args.size();
    EXPECT_NE(result.err.find("Usage: ploxen-prep input.blif output.blif [options]"),
              std::string::npos);
    EXPECT_FALSE(file_exists("out.blif"));
  }
}

TEST(PrepCommandLine, AFileThatCannotBeReadOrWrittenIsAnError) {
  ScratchDir scratch;
  RunResult missing = run_prep({"missing.blif", "out.blif"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "ploxen-prep: error: missing.blif: cannot open the file for reading.\n");
  // A directory exists but is no netlist, so it has a message of its own, distinct from the one
  // for a missing file.
  fs::create_directory("folder.blif");
  RunResult folder = run_prep({"folder.blif", "out.blif"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "ploxen-prep: error: folder.blif: is a directory, not a netlist file.\n");
  write_file("in.blif", ".model m\n.inputs a\n.outputs a\n.end\n");
  RunResult unwritable = run_prep({"in.blif", "no_such_dir/out.blif"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("cannot write the output netlist"), std::string::npos);
}

// The netlist and its name map are published together: a run that fails to write one leaves
// neither, nor any temporary.
TEST(PrepCommandLine, TheNetlistAndItsMapAppearTogetherOrNotAtAll) {
  ScratchDir scratch;
  write_file("in.blif", ".model m\n.inputs open\n.outputs y\n.names open y\n0 1\n.end\n");
  fs::create_directory("folder");
  // The first two rows fail on the netlist, the last two on the map. In the last two the netlist
  // path is writable, so a netlist published before its map would be left behind there.
  const std::vector<std::vector<std::string>> failing = {
      {"in.blif", "folder"},
      {"in.blif", "no_such_dir/out.blif", "-name_map", "names.map"},
      {"in.blif", "out.blif", "-name_map", "no_such_dir/names.map"},
      {"in.blif", "out.blif", "-name_map", "folder"},
  };
  for (const auto& args : failing) {
    // Rows hold either two or four arguments, so the fourth is read only when there are more than
    // two.
    SCOPED_TRACE(args[1] + (args.size() > 2 ? " " + args[3] : ""));
    const RunResult result = run_prep(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot write the"), std::string::npos) << result.err;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // The whole listing is compared with the two entries made above, so any leftover fails the
    // test, whatever its name.
    EXPECT_EQ(left, (std::vector<std::string>{"folder", "in.blif"}));
  }
}

// A FIFO or a device named as the output is written, never replaced by a regular file.
TEST(PrepCommandLine, SpecialFilesAsOutputAreWrittenInPlace) {
  ScratchDir scratch;
  write_file("in.blif", ".model m\n.inputs a\n.outputs y\n.names a y\n0 1\n.end\n");
  // A run to an ordinary file gives the bytes that the pipe must deliver.
  ASSERT_EQ(run_prep({"in.blif", "regular.blif"}).status, 0);
  ASSERT_EQ(::mkfifo("pipe.blif", 0600), 0);
  std::string received;
  // Opening a FIFO blocks until the other end is opened as well, so the reader needs its own
  // thread and must start before the run. Only after the join may received be looked at.
  std::thread reader([&] { received = read_file("pipe.blif"); });
  const RunResult piped = run_prep({"in.blif", "pipe.blif"});
  reader.join();
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(received, read_file("regular.blif"));
  // The bytes alone would not show whether the name still belongs to the pipe, so its type is
  // checked too.
  EXPECT_EQ(fs::status("pipe.blif").type(), fs::file_type::fifo);
  // On Linux this device refuses every write with a no-space error, which tests a failure after a
  // successful open. Where it does not exist, the step is left out.
  if (file_exists("/dev/full")) {
    const RunResult full = run_prep({"in.blif", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "ploxen-prep: error: /dev/full: cannot write the output netlist.\n"
                        "  Check that its directory exists and is writable.\n");
    EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character);
  }
}

} // namespace
} // namespace ploxen::test

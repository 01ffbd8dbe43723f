/*
 * Runs the program twice with the same arguments in one scratch directory, checks the first run's
 * results in depth and compares the second run with it byte for byte. The first run's files are
 * read into memory before the second run can overwrite them. A new failure also leaves a copy of
 * the inputs outside the scratch directory.
 */
#include "sound_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/net_check.h"
#include "support/test_support.h"

namespace ploxen::test {

namespace {

namespace fs = std::filesystem;

// Keys are paths relative to root with forward slashes; directories themselves are not recorded,
// so an empty one goes unnoticed.
std::map<std::string, std::string> files_under(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).generic_string()] = read_file(entry.path());
  return files;
}

std::string tail(const std::string& text, size_t length) {
  return text.size() <= length ? text : "..." + text.substr(text.size() - length);
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words)
    text += w + " ";
  return text;
}

// Keeps the inputs of a failing case where a developer can rerun them by hand.
std::string keep_failing_case(const NetlistCase& netlist, const RandomRun& run,
                              const std::string& label) {
  // Cases that share a label share this directory, so labels should tell cases apart.
  fs::path dir = fs::path(::testing::TempDir()) / "ploxen-robustness-failures" / label;
  fs::create_directories(dir / "outp");
  write_file(dir / "circuit.blif", netlist.blif);
  write_file(dir / "circuit.act", netlist.activity);
  write_file(dir / "cmd", "circuit.blif circuit.net " + joined(run.args) + "\n");
  return dir.string();
}

// Gives -1 when the sentence is absent, which can never equal a number of clusters.
int clusters_reported(const std::string& out) {
  size_t at = out.find(" Logic Blocks packed into ");
  if (at == std::string::npos)
    return -1;
  // The searched phrase is 26 characters long, so parsing starts at the count: "packed into 2
  // Clusters." gives 2.
  return std::atoi(out.c_str() + at + 26);
}

void check_outputs(const NetlistCase& netlist, const RunResult& result, const RandomRun& run,
                   const std::vector<std::string>& args) {
  // A failed ASSERT leaves only this function, so the netlist is not examined after a failed run,
  // but the caller still makes the second run.
  ASSERT_EQ(result.status, 0) << tail(result.out, 2000) << result.err;
  if (run.arch.clustered) {
    EXPECT_NE(result.out.find("Completed clustering consistency check successfully.\n"),
              std::string::npos);
  }
  const ExpectedNetlist expected = expected_packed_netlist(netlist.blif);
  EXPECT_NE(result.out.find("LUT+FF Logic Blocks: " + std::to_string(expected.logic.size()) +
                            ".  Total Nets: " + std::to_string(expected.nets.size()) + ".\n"),
            std::string::npos)
      << "packed counts";
  const NetFile file = parse_net_file(read_file("circuit.net"));
  // Each difference becomes a failure of its own, so one run shows them all.
  for (const std::string& problem : check_net_file(expected, file, run.arch))
    ADD_FAILURE() << problem;
  if (run.arch.clustered) {
    EXPECT_EQ(clusters_reported(result.out), static_cast<int>(file.clbs.size()));
  }
  const NetCheckResult check = check_ploxen_output(args);
  EXPECT_EQ(check.status, 0) << "ploxen-check:\n" << check.out;
}

} // namespace

std::string expect_sound_run(const NetlistCase& netlist, const RandomRun& run,
                             const std::string& label) {
  SCOPED_TRACE(label + ": circuit.blif circuit.net " + joined(run.args));
  // One test may call this several times. Remembering earlier failures keeps a later, passing case
  // from being stored as a failing one.
  const bool had_failure = ::testing::Test::HasFailure();
  // Declared outside the block because it is returned after the scratch directory object is gone.
  std::string out;
  {
    ScratchDir dir;
    fs::create_directories("outp");
    write_file("circuit.blif", netlist.blif);
    if (run.with_activity)
      write_file("circuit.act", netlist.activity);
    std::vector<std::string> args = {"circuit.blif", "circuit.net"};
    args.insert(args.end(), run.args.begin(), run.args.end());

    const RunResult first = run_program(args);
    out = first.out;
    const auto first_files = files_under(dir.path());
    check_outputs(netlist, first, run, args);

    const RunResult second = run_program(args);
    EXPECT_EQ(first.status, second.status);
    // Comparing inside EXPECT_TRUE keeps GoogleTest from printing both outputs in full.
    EXPECT_TRUE(first.out == second.out) << "standard output differs between two runs";
    const auto second_files = files_under(dir.path());
    // The loop below visits only the first run's files; the size check catches extra ones from the
    // second.
    EXPECT_EQ(first_files.size(), second_files.size());
    for (const auto& [name, contents] : first_files) {
      auto again = second_files.find(name);
      EXPECT_TRUE(again != second_files.end() && again->second == contents)
          << name << " differs between two runs";
    }
  }
  if (!had_failure && ::testing::Test::HasFailure())
    ADD_FAILURE() << "inputs kept in " << keep_failing_case(netlist, run, label);
  return out;
}

} // namespace ploxen::test

// The documented equivalence proofs (docs/prep.md), run exactly as written there: the commands of
// its section on proving a prepared netlist, from a directory laid out like the repository root
// after the build. Every one must succeed and every ABC check must prove its two netlists
// equivalent.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "prep/prep_test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

// The indented (code) lines of the docs/prep.md section with this heading.
std::vector<std::string> section_commands(const std::string& heading) {
  std::istringstream readme(read_file(fs::path(PLOXEN_SOURCE_DIR) / "docs" / "prep.md"));
  std::vector<std::string> commands;
  bool inside = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("## ", 0) == 0)
      inside = line == heading;
    else if (inside && line.rfind("    ", 0) == 0)
      commands.push_back(line.substr(4));
  }
  return commands;
}

TEST(ReadmeProofs, EveryCommandOfTheSectionProvesItsNetlists) {
  if (!abc_installed() || !yosys_installed())
    GTEST_SKIP() << "yosys or berkeley-abc is not installed: the documented proofs not run";
  const std::vector<std::string> commands =
      section_commands("## Proving a prepared netlist equivalent");
  int cec = 0, dsec = 0;
  for (const std::string& command : commands) {
    cec += command.find("'cec ") != std::string::npos;
    dsec += command.find("'dsec ") != std::string::npos;
  }
  ASSERT_TRUE(cec > 0 && dsec > 0) << "the section's commands were not found";

  ScratchDir scratch;
  fs::create_directory_symlink(fs::path(PLOXEN_SOURCE_DIR) / "examples", "examples");
  fs::create_directory_symlink(fs::path(PLOXEN_PREP_BINARY).parent_path(), "build");
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    std::string log;
    ASSERT_EQ(run_command(command, &log), 0) << log;
    if (command.rfind("berkeley-abc ", 0) == 0) {
      EXPECT_NE(log.find("Networks are equivalent"), std::string::npos) << log;
      EXPECT_EQ(log.find("NOT EQUIVALENT"), std::string::npos) << log;
    }
  }
}

} // namespace
} // namespace ploxen::test

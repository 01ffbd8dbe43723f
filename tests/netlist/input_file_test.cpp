// Input files that cannot be read whole must end the run as a file that cannot be opened does,
// never be taken for a shorter (or empty) file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace ploxen::test {
namespace {

const char* kNetlist =
    ".model m\n.inputs a b clk\n.outputs q\n.names a b d\n11 1\n.latch d q re clk 0\n.end\n";
const char* kActivity = "a 0.5\nb 0.5\nclk 2\nq 0.1\nd 0.2\n";

std::string tail_of(const std::string& text, size_t size) {
  return text.size() < size ? text : text.substr(text.size() - size);
}

struct UnreadableCase {
  const char* what;
  std::vector<std::string> args;
  std::string file; // the one that cannot be read
};

TEST(InputFiles, UnreadableFileEndsTheRunWithTheOpenMessage) {
  const std::vector<UnreadableCase> cases = {
      {"directory as netlist", {"dir", "m.net"}, "dir"},
      {"directory as activity file",
       {"m.blif", "m.net", "-activity_in", "dir", "-activity_out", "m.ac2"},
       "dir"},
      // Reading this file fails with an I/O error at its first byte.
      {"read error", {"/proc/self/mem", "m.net"}, "/proc/self/mem"},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!file_exists(c.file) && c.file != "dir")
      continue;
    ScratchDir dir;
    std::filesystem::create_directory("dir");
    write_file("m.blif", kNetlist);
    write_file("m.act", kActivity);
    RunResult result = run_program(c.args);
    EXPECT_EQ(result.status, 1);
    const std::string message = "Error opening file " + c.file + " for r access.\n";
    EXPECT_EQ(tail_of(result.out, message.size()), message) << result.out;
  }
}

} // namespace
} // namespace ploxen::test

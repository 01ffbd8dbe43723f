// A run whose output cannot be written must fail, never report success.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/test_support.h"

namespace ploxen::test {
namespace {

const char* kNetlist =
    ".model m\n.inputs a b clk\n.outputs q\n.names a b d\n11 1\n.latch d q re clk 0\n.end\n";
const char* kActivity = "a 0.5\nb 0.5\nclk 2\nq 0.1\nd 0.2\n";

bool dev_full_available() {
  return file_exists("/dev/full");
}

struct FailingFile {
  std::vector<std::string> args;
  std::string file;
};

class WriteFailures : public ::testing::TestWithParam<FailingFile> {};

TEST_P(WriteFailures, EndTheRunWithStatusOne) {
  if (!dev_full_available())
    GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  write_file("m.blif", kNetlist);
  write_file("m.act", kActivity);
  RunResult result = run_program(GetParam().args);
  EXPECT_EQ(result.status, 1);
  const std::string message = "Error:  could not write file " + GetParam().file + ".\n";
  ASSERT_GE(result.out.size(), message.size());
  EXPECT_EQ(result.out.substr(result.out.size() - message.size()), message);
}

INSTANTIATE_TEST_SUITE_P(
    DevFull, WriteFailures,
    ::testing::Values(FailingFile{{"m.blif", "/dev/full", "-no_clustering"}, "/dev/full"},
                      FailingFile{{"m.blif", "m.net", "-no_clustering", "-activity_in", "m.act",
                                   "-activity_out", "/dev/full"},
                                  "/dev/full"},
                      FailingFile{
                          {"m.blif", "m.net", "-no_clustering", "-function_out", "/dev/full"},
                          "/dev/full"}));

TEST(WriteFailures, StandardOutputThatCannotBeWrittenGivesStatusOne) {
  if (!dev_full_available())
    GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  write_file("m.blif", kNetlist);
  const std::string command =
      std::string(PLOXEN_BINARY) + " m.blif m.net -no_clustering > /dev/full 2> /dev/null";
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  // The same run with a working standard output succeeds.
  raw = std::system(
      (std::string(PLOXEN_BINARY) + " m.blif m.net -no_clustering > /dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
}

} // namespace
} // namespace ploxen::test

// The progress line goes to standard error only when asked for (a terminal), and changes nothing
// else.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "driver/run.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

struct Outcome {
  int status;
  std::string out, err, net;
};

// Each call works in a scratch directory of its own, so the second run starts without the first
// one's files. The return statement reads "c.net" while `dir` is still in scope.
Outcome run_with_progress(bool show_progress) {
  ScratchDir dir;
  std::filesystem::create_directory("outp");
  std::filesystem::copy(std::filesystem::path(PLOXEN_SOURCE_DIR) / "examples" / "counter3.blif",
                        "counter3.blif");
  std::ostringstream out, err;
  Console console{out, err, show_progress};
  int status = run_ploxen({"ploxen", "counter3.blif", "c.net", "-cluster_size", "2"}, console);
  return {status, out.str(), err.str(), read_file("c.net")};
}

TEST(Progress, ShownOnlyWhenAskedAndChangesNothingElse) {
  Outcome quiet = run_with_progress(false);
  Outcome shown = run_with_progress(true);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(quiet.err, "");
  // The carriage return moves a terminal back to the start of its line, so finding it right before
  // the label shows that the progress text is meant to be redrawn in place.
  EXPECT_NE(shown.err.find("\rClustering"), std::string::npos);
  EXPECT_NE(shown.err.find("100%"), std::string::npos);
  EXPECT_EQ(shown.out, quiet.out);
  EXPECT_EQ(shown.net, quiet.net);
}

} // namespace
} // namespace ploxen::test

// Small netlists that once broke a property of whole runs, with the options that broke it.
// Each netlist lives in tests/robustness/cases/; the cluster counts were worked out by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "sound_run.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

struct RegressionCase {
  const char* file;
  NetFileArchitecture arch;
  const char* options;
  const char* packing; // the clustering statistics line
};

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;)
    out.push_back(w);
  return out;
}

const RegressionCase kCases[] = {
    // A flip-flop whose output clocks its neighbour still costs that neighbour a clock pin.
    {"ripple_clock.blif",
     {4, 2, 8, 1, true, false, true},
     "-cluster_size 2",
     "2 Logic Blocks packed into 2 Clusters."},
    {"ripple_clock.blif",
     {4, 2, 8, 1, true, false, true},
     "-cluster_size 2 -timing_driven off -hill_climbing off -allow_unrelated_clustering off",
     "2 Logic Blocks packed into 2 Clusters."},
    {"ripple_clock.blif",
     {4, 2, 8, 2, false, false, true},
     "-cluster_size 2 -clocks_per_cluster 2 -global_clocks off",
     "2 Logic Blocks packed into 1 Clusters."},
};

class Regression : public ::testing::TestWithParam<RegressionCase> {};

TEST_P(Regression, RunIsSound) {
  const RegressionCase& c = GetParam();
  const fs::path blif = fs::path(PLOXEN_SOURCE_DIR) / "tests" / "robustness" / "cases" / c.file;
  RandomRun run;
  run.arch = c.arch;
  run.args = words(c.options);
  std::string out = expect_sound_run({read_file(blif), ""}, run, c.file);
  EXPECT_NE(out.find(c.packing), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, Regression, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return case_name(info.param.options); });

} // namespace
} // namespace ploxen::test

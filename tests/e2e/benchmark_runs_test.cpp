// Real mapped circuits run end to end with the default (timing- and power-driven) options and their
// activity files, and pass the consistency check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

struct Circuit {
  std::string name;
  std::vector<std::string> architecture;
};

class BenchmarkRuns : public ::testing::TestWithParam<Circuit> {};

TEST_P(BenchmarkRuns, DefaultRunPassesTheConsistencyCheck) {
  const fs::path blif = benchmarks_dir() / (GetParam().name + ".blif");
  if (!fs::exists(blif))
    GTEST_SKIP() << "benchmark netlists not available";
  ScratchDir dir;
  fs::create_directories("outp");
  // A local link keeps the metric file names free of directory parts.
  fs::create_symlink(blif, GetParam().name + ".blif");
  fs::create_symlink(benchmarks_dir() / (GetParam().name + ".act"), GetParam().name + ".act");
  std::vector<std::string> args{GetParam().name + ".blif", "out.net",       "-activity_in",
                                GetParam().name + ".act",  "-activity_out", "out.ac2"};
  args.insert(args.end(), GetParam().architecture.begin(), GetParam().architecture.end());
  RunResult result = run_program(args);
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find("Completed clustering consistency check successfully.\n"),
            std::string::npos);
  EXPECT_NE(result.out.find("\nNetlist conversion complete.\n\n"), std::string::npos);
  for (const char* file : {"out.net", "out.ac2", "ploxen_critical_path.echo",
                           "ploxen_critical_length.echo", "input.echo"})
    EXPECT_TRUE(file_exists(file)) << file;
  EXPECT_TRUE(file_exists("outp/" + GetParam().name + ".out"));
}

const std::vector<std::string> kK4{"-cluster_size", "10", "-inputs_per_cluster", "22"};
const std::vector<std::string> kK6{"-lut_size",           "6", "-cluster_size", "8",
                                   "-inputs_per_cluster", "27"};

INSTANTIATE_TEST_SUITE_P(Small, BenchmarkRuns,
                         ::testing::Values(Circuit{"b13_k4", kK4}, Circuit{"b12_k4", kK4},
                                           Circuit{"b14_k4", kK4}, Circuit{"b14_k6", kK6},
                                           Circuit{"sin_k4", kK4}, Circuit{"voter_k4", kK4},
                                           Circuit{"b20_k4", kK4}, Circuit{"b22_k4", kK4},
                                           Circuit{"b14b15_2clk_k4", kK4}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ploxen::test

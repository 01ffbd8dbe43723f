// Real mapped circuits run end to end: they pass the consistency check, and ploxen-check proves
// every clustered ".net" file right; where ABC is installed, ABC proves the checked design
// (-blif_out) equivalent to the BLIF it was packed from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/net_check.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

// Option words in the form the command line takes them, each flag followed by its value. kK4 gives
// no -lut_size, so those runs rely on the program's default.
const std::vector<std::string> kK4{"-cluster_size", "10", "-inputs_per_cluster", "22"};
const std::vector<std::string> kK6{"-lut_size",           "6", "-cluster_size", "8",
                                   "-inputs_per_cluster", "27"};

// ABC's proof takes up to a few seconds below this size and minutes on the largest benchmarks,
// which ploxen-check alone still covers.
constexpr std::uintmax_t kLargestProvedBlif = 500 * 1000;

// The log goes to cec.log in the current directory, so a ScratchDir must be alive. A non-zero exit
// is recorded without stopping the test, and the caller still has to search the returned log for
// ABC's verdict.
std::string abc_equivalence(const fs::path& original, const std::string& flat) {
  const std::string command =
      "berkeley-abc -c \"cec " + original.string() + " " + flat + "\" > cec.log 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return read_file("cec.log");
}

// Taking args by value leaves the caller's list unchanged. The extra words go at the end, which
// keeps the input and output files in the leading positions.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The name is the common stem of the .blif and .act files and also becomes the test's name suffix,
// so it must be unique within the suite and hold only letters, digits and underscores.
struct Circuit {
  std::string name;
  std::vector<std::string> architecture;
};

class BenchmarkRuns : public ::testing::TestWithParam<Circuit> {};

TEST_P(BenchmarkRuns, DefaultRunPassesTheConsistencyCheck) {
  SKIP_WITHOUT_BENCHMARKS(GetParam().name + ".blif", GetParam().name + ".act");
  const fs::path blif = benchmarks_dir() / (GetParam().name + ".blif");
  ScratchDir dir;
  fs::create_directories("outp");
  // A local link keeps the metric file names free of directory parts.
  fs::create_symlink(blif, GetParam().name + ".blif");
  fs::create_symlink(benchmarks_dir() / (GetParam().name + ".act"), GetParam().name + ".act");
  const std::vector<std::string> args =
      with({GetParam().name + ".blif", "out.net", "-activity_in", GetParam().name + ".act",
            "-activity_out", "out.ac2", "-function_out", "out.fun"},
           GetParam().architecture);
  RunResult result = run_program(args);
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find("Completed clustering consistency check successfully.\n"),
            std::string::npos);
  EXPECT_NE(result.out.find("\nNetlist conversion complete.\n\n"), std::string::npos);
  for (const char* file : {"out.net", "out.ac2", "out.fun", "ploxen_critical_path.echo",
                           "ploxen_critical_length.echo", "input.echo"})
    EXPECT_TRUE(file_exists(file)) << file;
  EXPECT_TRUE(file_exists("outp/" + GetParam().name + ".out"));
  const NetCheckResult check = check_ploxen_output(args);
  EXPECT_EQ(check.status, 0) << "ploxen-check:\n" << check.out;
}

INSTANTIATE_TEST_SUITE_P(Small, BenchmarkRuns,
                         ::testing::Values(Circuit{"b13_k4", kK4}, Circuit{"b12_k4", kK4},
                                           Circuit{"b14_k4", kK4}, Circuit{"b14_k6", kK6},
                                           Circuit{"sin_k4", kK4}, Circuit{"voter_k4", kK4},
                                           Circuit{"b20_k4", kK4}, Circuit{"b22_k4", kK4},
                                           Circuit{"b14b15_2clk_k4", kK4}),
                         [](const auto& info) { return info.param.name; });

// Called while the parameterized tests are being registered, before any test body runs. A missing
// directory therefore gives an empty list, where directory_iterator would throw. Sorting is needed
// because directory iteration has no specified order.
std::vector<std::string> shared_benchmarks() {
  std::vector<std::string> names;
  if (!fs::exists(benchmarks_dir()))
    return names;
  for (const auto& entry : fs::directory_iterator(benchmarks_dir()))
    if (entry.path().extension() == ".blif")
      names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class EveryBenchmark : public ::testing::TestWithParam<std::string> {};

// Every shared benchmark, clustered with the options of the benchmark script for its LUT size.
TEST_P(EveryBenchmark, ClusteredOutputIsProvedRight) {
  const std::string& name = GetParam();
  const fs::path blif = benchmarks_dir() / (name + ".blif");
  ScratchDir dir;
  fs::create_directories("outp");
  fs::create_symlink(blif, name + ".blif");
  // The length test keeps size() - 3 from wrapping around on short names, which would make substr
  // throw. For example, "b14_k6" has 6 characters, substr(3) gives "_k6", and kK6 is chosen; a
  // name without that ending gets kK4.
  const bool k6 = name.size() > 3 && name.substr(name.size() - 3) == "_k6";
  const std::vector<std::string> args =
      with({name + ".blif", "out.net", "-function_out", "out.fun"}, k6 ? kK6 : kK4);
  RunResult result = run_program(args);
  ASSERT_EQ(result.status, 0) << result.out;
  const NetCheckResult check = check_ploxen_output(args, {"-blif_out", "flat.blif"});
  ASSERT_EQ(check.status, 0) << "ploxen-check:\n" << check.out;
  ASSERT_TRUE(file_exists("flat.blif"));
  // Skipping only here lets ploxen-check judge the output even on machines without ABC.
  if (!abc_installed())
    GTEST_SKIP() << "berkeley-abc is not installed; install it to prove -blif_out equivalent";
  // The limit is inclusive: a netlist of exactly 500000 bytes is still proved. A larger one passes
  // on ploxen-check's result alone, with the omitted proof recorded as a test property.
  if (fs::file_size(blif) > kLargestProvedBlif) {
    RecordProperty("equivalence", "not proved: larger than the proof's size limit");
    return;
  }
  const std::string log = abc_equivalence(blif, "flat.blif");
  EXPECT_NE(log.find("Networks are equivalent"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Shared, EveryBenchmark, ::testing::ValuesIn(shared_benchmarks()),
                         [](const auto& info) { return info.param; });
// With no benchmarks the suite has no instances, which GoogleTest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryBenchmark);

} // namespace
} // namespace ploxen::test

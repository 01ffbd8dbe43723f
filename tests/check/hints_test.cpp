// What ploxen-check tells a user besides the violations, on standard error: the options a ".net"
// file passes under when it was checked with others, and the option a mistyped word meant.
#include <gtest/gtest.h>

#include <filesystem>

#include "check_fixture.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

struct FitCase {
  const char* name;
  std::vector<std::string> packed_with; // ploxen's options
  std::vector<std::string> checked_with;
  const char* fitting; // the options the hint names
};

class FittingOptions : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittingOptions, AreNamedWhenTheFileWasPackedWithOthers) {
  const FitCase& c = GetParam();
  ScratchDir dir;
  std::filesystem::create_directories("outp");
  write_file("small.blif", kSmallBlif);
  std::vector<std::string> args{"small.blif", "small.net"};
  args.insert(args.end(), c.packed_with.begin(), c.packed_with.end());
  ASSERT_EQ(run_program(args).status, 0);
  const std::string net = read_file("small.net");

  const CheckRunResult wrong = check_texts(kSmallBlif, net, nullptr, c.checked_with);
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, std::string("Hint:  the file passes every check with ") + c.fitting +
                           ": the options it was packed with?\n");
  // Under them it does pass, without a word.
  std::vector<std::string> fitting;
  for (std::string rest = c.fitting; !rest.empty();) {
    const size_t blank = rest.find(' ');
    fitting.push_back(rest.substr(0, blank));
    rest = blank == std::string::npos ? "" : rest.substr(blank + 1);
  }
  const CheckRunResult right = check_texts(kSmallBlif, net, nullptr, fitting);
  EXPECT_EQ(right.status, 0) << right.out;
  EXPECT_EQ(right.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Packings, FittingOptions,
    ::testing::Values(
        FitCase{"clustered_checked_with_defaults",
                {"-cluster_size", "2", "-inputs_per_cluster", "5"},
                {},
                "-lut_size 4 -cluster_size 2 -inputs_per_cluster 5 -clocks_per_cluster 1 "
                "-global_clocks on"},
        FitCase{"unclustered_checked_with_clusters",
                {"-no_clustering"},
                {"-cluster_size", "3"},
                "-lut_size 4 -cluster_size 1 -inputs_per_cluster 4 -clocks_per_cluster 1 "
                "-global_clocks on"},
        // Every option differs: K from the subblock fields, Q beyond the first clock pin, the
        // clocks not global for want of ".global" lines.
        FitCase{"everything_else",
                {"-lut_size", "5", "-cluster_size", "3", "-inputs_per_cluster", "7",
                 "-clocks_per_cluster", "2", "-global_clocks", "off"},
                {"-cluster_size", "2", "-inputs_per_cluster", "5"},
                "-lut_size 5 -cluster_size 3 -inputs_per_cluster 7 -clocks_per_cluster 2 "
                "-global_clocks off"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that breaks a rule under its own options gets its violations and nothing more, whether
// checked with those options or with others.
TEST(FittingOptions, NoneAreNamedForAFileThatFitsNoArchitecture) {
  ScratchDir dir;
  std::string damaged = kSmallNet;
  const size_t pins = damaged.find("pinlist:", damaged.find(".clb"));
  ASSERT_NE(pins, std::string::npos);
  damaged.replace(damaged.find(" open ", pins), 6, " a "); // a net on a pin no block uses
  for (const std::vector<std::string>& options : {kSmallArchitecture, std::vector<std::string>{}}) {
    const CheckRunResult result = check_texts(kSmallBlif, damaged, nullptr, options);
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_EQ(result.err, "") << result.out;
  }
}

TEST(CheckOptionHints, PointToTheOptionMeantAndTheRange) {
  ScratchDir dir;
  const struct {
    std::vector<std::string> options;
    const char* hint;
  } cases[] = {
      {{"-lutsize", "4"},
       "Hint:  did you mean -lut_size? ploxen-check --help lists every option.\n"},
      {{"--function_in", "x.fun"},
       "Hint:  did you mean -function_in? ploxen-check --help lists every option.\n"},
      {{"-cluster_size", "2", "-inputs_per_cluster", "9"},
       "Hint:  -inputs_per_cluster is 9; with -lut_size 4 and -cluster_size 2 it must be between "
       "4 and 8.\n"},
      {{"-cluster_size", "2", "-clocks_per_cluster", "3"},
       "Hint:  -clocks_per_cluster is 3; with -cluster_size 2 it must be between 1 and 2.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    const CheckRunResult result = check_texts(kSmallBlif, kSmallNet, nullptr, c.options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.hint);
  }
}

} // namespace
} // namespace ploxen::test

// The command line: usage, every option error, the option rules and the selected-options echo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace ploxen::test {
namespace {

// Standard output is compared byte for byte, so blanks and line ends count here. echo_of also uses
// the length of this text to cut it off the front.
const std::string kBanner = "\nPloxen Version 4.40\n"
                            "Netlist translator/logic block packer for use with Tarnel\n"
                            "Source completed June 26, 2001; compiled Jul 14 2008.\n\n";

// Covers no file and one file. Both print the usage on standard output, leave standard error empty
// and end with status 1.
TEST(CommandLine, FewerThanTwoFilesPrintsUsage) {
  // Some lines end in a blank before the line break, and the comparison needs it. An option added
  // to the program's usage text has to be added here at the same place.
  const std::string usage =
      "Usage:  ploxen input.blif output.net \n"
      "\t[-activity_in activity.act] [-activity_out activity.ac2]\n"
      "\t[-function_out file.fun] [-lut_size <int>]\n"
      "\t[-cluster_size <int>] [-inputs_per_cluster <int>]\n"
      "\t[-clocks_per_cluster <int>] [-global_clocks on|off]\n"
      "\t[-muxes_to_cluster_output_pins on|off]\n"
      "\t[-hill_climbing on|off]\n"
      "\t[-timing_driven on|off]\n"
      "\t[-cluster_seed timing|max_inputs|power] [-alpha <float>] [-beta <float>]\n"
      "\t[-recompute_timing_after <int>] [-block_delay <float>]\n"
      "\t[-allow_unrelated_clustering on|off]\n"
      "\t[-allow_early_exit on|off]\n"
      "\t[-intra_cluster_net_delay <float>] \n"
      "\t[-inter_cluster_net_delay <float>] \n"
      "\t[-connection_driven on|off] \n"
      "\t[-power_driven on|off] \n"
      "\t[-no_clustering]\n\n";
  // Declared ahead of the runs so that it outlives them; both argument lists share it.
  ScratchDir dir;
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"only.blif"}}) {
    RunResult result = run_program(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kBanner + usage);
    EXPECT_EQ(result.err, "");
  }
}

struct OptionError {
  OptionError(std::vector<std::string> options, std::string message, std::string hint = {},
              std::vector<std::string> first_two = {"missing.blif", "out.net"})
      : options(std::move(options)), message(std::move(message)), hint(std::move(hint)),
        first_two(std::move(first_two)) {}
  std::vector<std::string> options;
  std::string message;                // standard output after the banner, fixed
  std::string hint;                   // standard error: what the user may have meant, if anything
  std::vector<std::string> first_two; // the arguments before the options
};

// Test logs show the options of a case instead of its bytes.
void PrintTo(const OptionError& error, std::ostream* os) {
  for (const std::string& option : error.options)
    *os << option << ' ';
}

// Holds no state of its own; it exists so that each table row runs and is reported as a separate
// test.
class OptionErrors : public ::testing::TestWithParam<OptionError> {};

TEST_P(OptionErrors, EndTheRunBeforeReading) {
  ScratchDir dir;
  std::vector<std::string> args = GetParam().first_two;
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  RunResult result = run_program(args);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBanner + GetParam().message);
  EXPECT_EQ(result.err, GetParam().hint);
  EXPECT_FALSE(file_exists("input.echo"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionErrors,
    ::testing::Values(
        // An unknown word: the nearest option, or what else the user may have meant.
        OptionError{{"-lutsize", "4"},
                    "Unrecognized option: -lutsize.  Aborting.\n",
                    "Hint:  did you mean -lut_size? ploxen --help lists every option.\n"},
        OptionError{{"-clustersize", "4"},
                    "Unrecognized option: -clustersize.  Aborting.\n",
                    "Hint:  did you mean -cluster_size? ploxen --help lists every option.\n"},
        OptionError{{"--cluster_size", "4"},
                    "Unrecognized option: --cluster_size.  Aborting.\n",
                    "Hint:  did you mean -cluster_size? ploxen --help lists every option.\n"},
        OptionError{{"-Inputs", "10"},
                    "Unrecognized option: -Inputs.  Aborting.\n",
                    "Hint:  did you mean -inputs_per_cluster? ploxen --help lists every option.\n"},
        OptionError{{"-alhpa", "0.5"},
                    "Unrecognized option: -alhpa.  Aborting.\n",
                    "Hint:  did you mean -alpha? ploxen --help lists every option.\n"},
        OptionError{{"-c", "4"},
                    "Unrecognized option: -c.  Aborting.\n",
                    "Hint:  -c is not an option; ploxen --help lists every option.\n"},
        OptionError{{"--help"},
                    "Unrecognized option: --help.  Aborting.\n",
                    "Hint:  --help counts only as the sole argument: ploxen --help\n"},
        OptionError{{"-no_clustering", "extra"},
                    "Unrecognized option: extra.  Aborting.\n",
                    "Hint:  -no_clustering takes no value; ploxen --help lists every option.\n"},
        OptionError{{"missing.blif", "out.net"},
                    "Unrecognized option: missing.blif.  Aborting.\n",
                    "Hint:  \"-cluster_size\" was taken for the netlist: the first two arguments "
                    "are the files,\n       and the options follow them: ploxen input.blif "
                    "output.net [options]\n",
                    {"-cluster_size", "4"}},
        OptionError{{"out.net"},
                    "Unrecognized option: out.net.  Aborting.\n",
                    "Hint:  \"-no_clustering\" was taken for the output file: the first two "
                    "arguments are the files,\n       and the options follow them: ploxen "
                    "input.blif output.net [options]\n",
                    {"missing.blif", "-no_clustering"}},
        OptionError{{"-lut_size", "8"}, "Error:  lut_size must be between 2 and MAXLUT (7).\n"},
        OptionError{{"-lut_size", "1"}, "Error:  lut_size must be between 2 and MAXLUT (7).\n"},
        OptionError{{"-lut_size"}, "Error:  -lut_size option requires an integer parameter.\n\n"},
        OptionError{{"-lut_size", "x4"},
                    "Error:  -lut_size option requires an integer parameter.\n\n"},
        OptionError{{"-cluster_size", "4294967297"},
                    "Error:  -cluster_size option requires an integer parameter.\n\n"},
        OptionError{{"-cluster_size", "0"}, "Error:  cluster_size must be greater than 0."},
        OptionError{{"-cluster_size", "1000000000"}, "Error:  cluster_size is too large.\n"},
        OptionError{{"-global_clocks"},
                    "Error:  -global_clocks option requires a string parameter."},
        OptionError{{"-hill_climbing", "On"}, "Error:  -hill_climbing must be on or off."},
        OptionError{{"-power_driven", "yes"}, "Error:  -power_driven must be on or off."},
        OptionError{{"-muxes_to_cluster_output_pins"},
                    "Error:  -muxes_to_cluster_output_pins option requires a string parameter."},
        OptionError{{"-cluster_seed"}, "Error:  -cluster_seed option requires a string parameter."},
        OptionError{{"-cluster_seed", "random"},
                    "Error:  -cluster_seed must be timing, max_inputs, or power."},
        OptionError{{"-alpha", "1.5"}, "Error:  alpha must be between 0 and 1."},
        OptionError{{"-alpha", "nan"}, "Error:  alpha must be between 0 and 1."},
        OptionError{{"-alpha", "high"}, "Error:  -alpha option requires a float parameter.\n\n"},
        OptionError{{"-beta", "-1"}, "Error:  beta must be positive"},
        OptionError{{"-beta", "nan"}, "Error:  beta must be positive"},
        OptionError{{"-block_delay"},
                    "Error:  -block_delay option requires a float parameter.\n\n"},
        OptionError{{"-recompute_timing_after", "0"},
                    "Error:  recompute_timing_after must be >= 1"},
        OptionError{{"-activity_in"}, "Error: -activity_in option requires a string parameter."},
        OptionError{{"-function_out"}, "Error: -function_out option requires a string parameter."},
        OptionError{{"-report_json"}, "Error: -report_json option requires a string parameter."},
        OptionError{{"-report_dir"}, "Error: -report_dir option requires a string parameter."},
        OptionError{
            {"-activity_in", "a.act"},
            "Error: you have specified an input activity file, but\nno output activity file.\n"},
        OptionError{
            {"-activity_out", "a.ac2"},
            "Error: you have specified an output activity file, but\nno input activity file.\n"},
        OptionError{
            {"-activity_in", "a", "-activity_out", "a"},
            "Error: you have specified the same name for the input and\noutput activity files.\n"},
        // The range errors give the value and the range.
        OptionError{
            {"-inputs_per_cluster", "3"},
            "Error:  Number of input pins must be between lut_size and cluster_size * lut_size.\n",
            "Hint:  -inputs_per_cluster is 3; with -lut_size 4 and -cluster_size 1 it must be "
            "between 4 and 4.\n"},
        OptionError{
            {"-inputs_per_cluster", "9", "-lut_size", "3", "-cluster_size", "2"},
            "Error:  Number of input pins must be between lut_size and cluster_size * lut_size.\n",
            "Hint:  -inputs_per_cluster is 9; with -lut_size 3 and -cluster_size 2 it must be "
            "between 3 and 6.\n"},
        OptionError{{"-clocks_per_cluster", "2"},
                    "Error:  Number of clock pins must be between 1 and cluster_size.\n",
                    "Hint:  -clocks_per_cluster is 2; with -cluster_size 1 it must be between 1 "
                    "and 1.\n"},
        OptionError{{"-clocks_per_cluster", "0", "-cluster_size", "5"},
                    "Error:  Number of clock pins must be between 1 and cluster_size.\n",
                    "Hint:  -clocks_per_cluster is 0; with -cluster_size 5 it must be between 1 "
                    "and 5.\n"},
        OptionError{
            {"-no_clustering", "-cluster_size", "2"},
            "Error:  Cluster attributes cannot be specified with \n-no_clustering enabled.\n"},
        OptionError{
            {"-muxes_to_cluster_output_pins", "on", "-no_clustering"},
            "Error:  Cluster attributes cannot be specified with \n-no_clustering enabled.\n"},
        // The first bad option in command-line order ends the run.
        OptionError{{"-lut_size", "9", "-bogus"},
                    "Error:  lut_size must be between 2 and MAXLUT (7).\n"}),
    [](const auto& info) {
      std::string options;
      for (const std::string& option : info.param.first_two)
        if (option.starts_with('-'))
          options += option + ' ';
      for (const std::string& option : info.param.options)
        options += option + ' ';
      return case_name(options);
    });

// The echo, up to the first stage (reading a missing file ends the run right after it).
std::string echo_of(const std::vector<std::string>& options) {
  ScratchDir dir;
  // The input file is absent on purpose: the options pass, the echo is printed, and the run then
  // fails at opening the file. That is why status 1 is expected even for valid options.
  std::vector<std::string> args{"missing.blif", "out.net"};
  args.insert(args.end(), options.begin(), options.end());
  RunResult result = run_program(args);
  EXPECT_EQ(result.status, 1);
  // Must match the program's message in length. Banner and tail are cut off by size, so a longer
  // or shorter message would shift the cut and show up as a difference in the echo.
  std::string tail = "Error opening file missing.blif for r access.\n";
  // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions that
  // return void.
  EXPECT_TRUE(result.out.size() > kBanner.size() + tail.size());
  return result.out.substr(kBanner.size(), result.out.size() - kBanner.size() - tail.size());
}

// The part of the echo shared by tests that leave the architecture options alone. It ends with a
// line break, so the clustering lines can be appended directly. The 4 input pins come from cluster
// size 1 times LUT size 4.
const std::string kArchDefault = "Selected options:\n\n"
                                 "\tLut Size: 4 inputs\n"
                                 "\tCluster Size: 1 (LUT+FF) logic block(s) / cluster\n"
                                 "\tDistinct Input Pins Per Cluster: 4\n"
                                 "\tClock Pins Per Cluster: 1\n"
                                 "\tClocks Routed Via Dedicated Resource: Yes\n"
                                 "\tEach BLE output connected directly to a cluster output: Yes\n";

// With no options given, power-driven clustering is on and the seed is the densest block, although
// timing-driven clustering is on as well. The whole echo is compared, so changing any default, or
// the order of the lines, fails here.
TEST(SelectedOptions, DefaultsArePowerAndTimingDriven) {
  EXPECT_EQ(echo_of({}), kArchDefault + "\tClustering Seed Found Via: Max Density\n"
                                        "\tHill Climbing During Clustering: Enabled\n"
                                        "\tAllow Unrelated Blocks to be Clustered: Yes\n"
                                        "\tConnection Driven Clustering: Off\n"
                                        "\tPower Driven Clustering: On\n"
                                        "\tTiming Driven Clustering: On\n"
                                        "\tTiming Analysis Done Every 32000 blocks\n"
                                        "\tAllow Early Exit:  No\n"
                                        "\tTradeoff Parameter Alpha:   0.20\n"
                                        "\tTradeoff Parameter Beta:   0.80\n"
                                        "\tDelay Through Blocks:   0.10\n"
                                        "\tIntra Cluster Net Delay:   0.10\n"
                                        "\tInter Cluster Net Delay:   1.00\n\n\n");
}

// Turning power off changes two settings that were not asked for directly: the seed becomes the
// most critical block, and beta is echoed as 0.00 despite the 5 on the command line. Alpha keeps
// its given 0.5. The block delay of 2.345 appears as 2.35 because floats are printed with two
// decimals.
TEST(SelectedOptions, PowerOffUsesAlphaAndTheCriticalSeed) {
  EXPECT_EQ(echo_of({"-alpha", "0.5", "-beta", "5", "-power_driven", "off", "-allow_early_exit",
                     "on", "-allow_unrelated_clustering", "off", "-block_delay", "2.345"}),
            kArchDefault + "\tClustering Seed Found Via:  Most Critical Block\n"
                           "\tHill Climbing During Clustering: Enabled\n"
                           "\tAllow Unrelated Blocks to be Clustered:  No (Yes after critical path "
                           "is fully minimized)\n"
                           "\tConnection Driven Clustering: Off\n"
                           "\tPower Driven Clustering: Off\n"
                           "\tTiming Driven Clustering: On\n"
                           "\tTiming Analysis Done Every 32000 blocks\n"
                           "\tAllow Early Exit: Yes\n"
                           "\tTradeoff Parameter Alpha:   0.50\n"
                           "\tTradeoff Parameter Beta:   0.00\n"
                           "\tDelay Through Blocks:   2.35\n"
                           "\tIntra Cluster Net Delay:   0.10\n"
                           "\tInter Cluster Net Delay:   1.00\n\n\n");
}

// A timing seed needs timing analysis, so without it the seed falls back to maximum inputs. Power
// is switched off too, since with power on the default seed would be max density.
TEST(SelectedOptions, TimingOffTurnsTheTimingSeedIntoMaxInputs) {
  // With timing off the echo stops after the timing line: the recompute interval, early exit,
  // alpha, beta and the three delays are left out.
  const std::string tail = "\tClustering Seed Found Via:  Maximum Inputs Used\n"
                           "\tHill Climbing During Clustering: Disabled\n"
                           "\tAllow Unrelated Blocks to be Clustered: Yes\n"
                           "\tConnection Driven Clustering: On\n"
                           "\tPower Driven Clustering: Off\n"
                           "\tTiming Driven Clustering: Off\n\n\n";
  // The seed is left to its default here.
  EXPECT_EQ(echo_of({"-power_driven", "off", "-timing_driven", "off", "-hill_climbing", "off",
                     "-connection_driven", "on"}),
            kArchDefault + tail);
  // Here the timing seed is requested by name, and the result must be the same as for the default.
  EXPECT_EQ(echo_of({"-cluster_seed", "timing", "-timing_driven", "off", "-power_driven", "off",
                     "-hill_climbing", "off", "-connection_driven", "on"}),
            kArchDefault + tail);
}

// The first run gives the cluster size before the LUT size and still gets 4 * 5 = 20 pins, so the
// default is worked out after all options are read. Its seed stays at max density with timing off,
// because power is still on.
TEST(SelectedOptions, ArchitectureAndNoClustering) {
  // inputs_per_cluster defaults to cluster_size * lut_size whatever the option order.
  EXPECT_EQ(echo_of({"-cluster_size", "4", "-lut_size", "5", "-global_clocks", "off",
                     "-muxes_to_cluster_output_pins", "on", "-clocks_per_cluster", "3",
                     "-timing_driven", "off"}),
            "Selected options:\n\n"
            "\tLut Size: 5 inputs\n"
            "\tCluster Size: 4 (LUT+FF) logic block(s) / cluster\n"
            "\tDistinct Input Pins Per Cluster: 20\n"
            "\tClock Pins Per Cluster: 3\n"
            "\tClocks Routed Via Dedicated Resource: No\n"
            "\tEach BLE output connected directly to a cluster output: No\n"
            "\tClustering Seed Found Via: Max Density\n"
            "\tHill Climbing During Clustering: Enabled\n"
            "\tAllow Unrelated Blocks to be Clustered: Yes\n"
            "\tConnection Driven Clustering: Off\n"
            "\tPower Driven Clustering: On\n"
            "\tTiming Driven Clustering: Off\n\n\n");
  // A repeated option takes its last value, so the LUT size is 3 and not 6, and the pins follow as
  // 1 * 3. A single line replaces all the clustering settings, while the cluster lines above it
  // remain.
  EXPECT_EQ(echo_of({"-no_clustering", "-lut_size", "6", "-lut_size", "3"}),
            "Selected options:\n\n"
            "\tLut Size: 3 inputs\n"
            "\tCluster Size: 1 (LUT+FF) logic block(s) / cluster\n"
            "\tDistinct Input Pins Per Cluster: 3\n"
            "\tClock Pins Per Cluster: 1\n"
            "\tClocks Routed Via Dedicated Resource: Yes\n"
            "\tEach BLE output connected directly to a cluster output: Yes\n"
            "\tClustering Step Will NOT Be Performed.\n\n\n");
}

// Contrasts with the "x4" row of the error table: text after the number is ignored, but an
// argument that does not start with a number is an error.
TEST(SelectedOptions, IntegersAreScannedLikePercentD) {
  // Leading blanks skipped, trailing text ignored, a sign accepted.
  std::string echo = echo_of({"-lut_size", "  5abc", "-recompute_timing_after", "+12x"});
  // Searches for single lines instead of comparing the whole echo, as only the two scanned values
  // matter: "  5abc" reads as 5 and "+12x" as 12.
  EXPECT_NE(echo.find("\tLut Size: 5 inputs\n"), std::string::npos);
  EXPECT_NE(echo.find("\tTiming Analysis Done Every 12 blocks\n"), std::string::npos);
}

} // namespace
} // namespace ploxen::test

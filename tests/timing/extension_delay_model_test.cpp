// A new delay model, added as a researcher adds one: its net delay per kind of connection, and one
// line that registers it by name. The whole run then uses it wherever TimingDelays::model names
// it: the analyses the clustering steers by, the critical-length and critical-path reports.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/pipeline.h"
#include "support/test_support.h"
#include "timing/delay_model.h"

namespace ploxen::test {
namespace {

// A source's output (an input pad's, a flip-flop's) takes one block delay more to leave it, as a
// clock-to-output or pad delay would; every other connection costs what the run's model says.
double launch_delay(const TimingDelays& delays, bool local, bool launches) {
  return cluster_locality_net_delay(delays, local, launches) +
         (launches ? static_cast<double>(delays.block_delay) : 0.0);
}

const bool kLaunchDelayRegistered = register_delay_model({"launch_delay", &launch_delay});

// Two chains from two pads, one through a flip-flop: every path from a source to a sink starts
// with exactly one connection out of a source.
constexpr char kBlif[] = ".model m\n"
                         ".inputs a b clk\n"
                         ".outputs y z\n"
                         ".names a b l1\n11 1\n"
                         ".names l1 l2\n1 1\n"
                         ".names l2 y\n1 1\n"
                         ".latch l1 q re clk 0\n"
                         ".names q b z\n11 1\n"
                         ".end\n";

struct ModelRun {
  std::string length_report;
  std::string path_report;
  std::string net_file;
};

ModelRun run_with_model(std::string_view model) {
  ScratchDir dir;
  write_file("m.blif", kBlif);
  std::ostringstream out, err;
  Console console{out, err};
  Options options = parse_command_line(
      {"ploxen", "m.blif", "m.net", "-cluster_size", "2", "-inputs_per_cluster", "4"}, console);
  options.delays.model = model;
  run_pipeline(options, console);
  return {read_file("ploxen_critical_length.echo"), read_file("ploxen_critical_path.echo"),
          read_file("m.net")};
}

// The critical delay ("Crit Dist") of each analysis, from the critical-length report.
std::vector<double> critical_delays(const std::string& report) {
  std::vector<double> delays;
  std::istringstream lines(report);
  std::string line;
  for (int header = 0; header < 4 && std::getline(lines, line); ++header) {
  }
  while (std::getline(lines, line)) {
    std::istringstream row(line);
    int cluster, packed;
    double delay;
    if (row >> cluster >> packed >> delay)
      delays.push_back(delay);
  }
  return delays;
}

TEST(ExtensionDelayModel, RegisteredModelMovesEveryAnalysisByTheLaunchDelay) {
  ASSERT_TRUE(kLaunchDelayRegistered);
  const ModelRun plain = run_with_model(kClusterLocalityModel);
  const ModelRun launching = run_with_model("launch_delay");
  const std::vector<double> before = critical_delays(plain.length_report);
  const std::vector<double> after = critical_delays(launching.length_report);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(after.size(), before.size());
  // Every path starts with one connection out of a source, so every critical delay is one block
  // delay (0.1) later, whatever the clustering did meanwhile.
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_NEAR(after[i], before[i] + 0.1, 1e-9) << "analysis " << i;
  // The reported path's arrival times follow the model too.
  EXPECT_NE(launching.path_report, plain.path_report);
}

TEST(ExtensionDelayModel, UnknownModelEndsTheRunWithAMessage) {
  ScratchDir dir;
  write_file("m.blif", kBlif);
  std::ostringstream out, err;
  Console console{out, err};
  Options options = parse_command_line({"ploxen", "m.blif", "m.net"}, console);
  options.delays.model = "no_such_model";
  try {
    run_pipeline(options, console);
    FAIL() << "the run went on without a delay model";
  } catch (const RunError& error) {
    EXPECT_EQ(error.status(), 1);
  }
  EXPECT_NE(out.str().find("no delay model is named no_such_model"), std::string::npos);
}

} // namespace
} // namespace ploxen::test

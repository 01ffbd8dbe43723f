// The JSON reports of ploxen and ploxen-check say what the runs print: every figure of the report
// is read back and compared with the statistics on standard output and in the timing reports, and
// the checker's independent recount of the clusters gives the same histograms as the packer's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <sstream>

#include "check/check_run.h"
#include "support/console.h"
#include "support/json_reader.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

// The rest of the last line of `text` that starts with `prefix`.
std::string line_after(const std::string& text, const std::string& prefix) {
  // Each match overwrites `found`, so "LUTs: 5" followed later by "LUTs: 7" gives "7" for the
  // prefix "LUTs: ". `seen` tells a missing line from one with nothing after the prefix, since
  // both return an empty string.
  std::string found;
  bool seen = false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix)) {
      found = line.substr(prefix.size());
      seen = true;
    }
  EXPECT_TRUE(seen) << "no line starting with \"" << prefix << "\"";
  return found;
}

// std::stod skips leading blanks and stops at the first character that is not part of the number,
// so column padding and trailing text do no harm. After a missing line it gets an empty string and
// throws, which ends the test as failed.
double real_after(const std::string& text, const std::string& prefix) {
  return std::stod(line_after(text, prefix));
}

long long int_after(const std::string& text, const std::string& prefix) {
  return std::stoll(line_after(text, prefix));
}

// How a real was stored: a single-precision value is written with just the digits that read back
// as that float, so it must be read back as one.
enum class Stored { as_double, as_float };

// A real printed with "%f" (six decimals) or "%7.2f" (two) is the report's value rounded.
void expect_printed(const JsonValue& value, double printed, int decimals, const std::string& what,
                    Stored stored = Stored::as_double) {
  // A fatal assertion returns from this helper only: the calling test goes on with its next
  // figure.
  ASSERT_EQ(value.kind, JsonValue::Kind::number) << what;
  // The detour through float matters near a rounding boundary. A stored 0.615f is written as
  // "0.615"; the float itself is about 0.61500001 and prints as 0.62 with two decimals, while the
  // double nearest 0.615 lies just below it and prints as 0.61.
  const double number = stored == Stored::as_float
                            ? static_cast<double>(static_cast<float>(value.number))
                            : value.number;
  // Any `decimals` other than 6 selects two decimals.
  const std::string text = strprintf(decimals == 6 ? "%f" : "%.2f", number);
  // Both sides are parsed from decimal text rounded to the same number of places, so exact
  // equality is right here and needs no tolerance.
  EXPECT_EQ(std::stod(text), printed) << what << ": " << text;
}

// "Average\tMin\tMax" rows: the distribution's three figures, and a histogram that agrees.
void expect_distribution(const JsonValue& d, const std::string& row, int clusters,
                         const std::string& what, Stored stored = Stored::as_double) {
  // These are set only by the sscanf below, so its count of 3 must be asserted before they are
  // read. A blank in the format matches any run of white space, tabs included.
  double average;
  int min, max;
  ASSERT_EQ(std::sscanf(row.c_str(), "%lf %d %d", &average, &min, &max), 3) << what << ": " << row;
  expect_printed(d["average"], average, 6, what, stored);
  EXPECT_EQ(d["min"].integer(), min) << what;
  EXPECT_EQ(d["max"].integer(), max) << what;
  const std::vector<int> histogram = d["histogram"].counts();
  // Entry i counts the clusters that hold i items, so the entries must add up to the number of
  // clusters.
  EXPECT_EQ(std::accumulate(histogram.begin(), histogram.end(), 0), clusters) << what;
  // The average, minimum and maximum are worked out again from the histogram alone. For [0, 2, 1]
  // there are 3 clusters, `weighted` is 1*2 + 2*1 = 4, the average is 4/3, `lowest` is 1 and
  // `highest` is 2.
  long long weighted = 0;
  // -1 means that no filled entry was seen, so an empty or all-zero histogram cannot pass for one
  // whose minimum is 0.
  int lowest = -1, highest = -1;
  for (size_t i = 0; i < histogram.size(); ++i) {
    weighted += static_cast<long long>(i) * histogram[i];
    if (histogram[i] > 0) {
      highest = static_cast<int>(i);
      if (lowest < 0)
        lowest = static_cast<int>(i);
    }
  }
  EXPECT_EQ(lowest, min) << what;
  EXPECT_EQ(highest, max) << what;
  // The cast comes before the division to keep the fraction, and `clusters` must not be zero. The
  // tolerance allows for rounding in the reported average.
  EXPECT_NEAR(static_cast<double>(weighted) / clusters, d["average"].number, 1e-6) << what;
}

// `name` becomes the last part of the test's name, so it must be unique among the cases and hold
// only letters, digits and underscores.
struct ReportCase {
  std::string name;
  std::string benchmark; // base name under the shared benchmarks, with its activity file
  std::vector<std::string> options;
};

class RunReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(RunReport, AgreesWithWhatTheRunPrints) {
  const ReportCase& c = GetParam();
  SKIP_WITHOUT_BENCHMARKS(c.benchmark + ".blif", c.benchmark + ".act");
  ScratchDir dir;
  for (const char* extension : {".blif", ".act"})
    fs::copy_file(benchmarks_dir() / (c.benchmark + extension), c.benchmark + extension);
  std::vector<std::string> args{
      c.benchmark + ".blif", "out.net", "-activity_in", c.benchmark + ".act",
      "-activity_out",       "out.ac2", "-report_json", "report.json",
      "-report_dir",         "reports"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const RunResult run = run_program(args);
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string& out = run.out;
  const JsonValue report = parse_json(read_file("report.json"));
  EXPECT_EQ(report["format"].text, "ploxen-report");
  EXPECT_EQ(report["version"].integer(), 1);

  const JsonValue& netlist = report["netlist"];
  int inputs, outputs, luts, latches, logic_blocks, nets;
  ASSERT_EQ(std::sscanf(line_after(out, "Primary Inputs: ").c_str(), "%d.  Primary Outputs: %d",
                        &inputs, &outputs),
            2);
  ASSERT_EQ(std::sscanf(line_after(out, "LUTs: ").c_str(), "%d.  Latches: %d", &luts, &latches), 2);
  ASSERT_EQ(std::sscanf(line_after(out, "LUT+FF Logic Blocks: ").c_str(), "%d.  Total Nets: %d",
                        &logic_blocks, &nets),
            2);
  EXPECT_EQ(netlist["inputs"].integer(), inputs);
  EXPECT_EQ(netlist["outputs"].integer(), outputs);
  EXPECT_EQ(netlist["luts"].integer(), luts);
  EXPECT_EQ(netlist["latches"].integer(), latches);
  EXPECT_EQ(netlist["logic_blocks"].integer(), logic_blocks);
  EXPECT_EQ(netlist["nets"].integer(), nets);

  const JsonValue& p = report["parameters"];
  EXPECT_EQ(p["lut_size"].integer(), int_after(out, "\tLut Size: "));
  EXPECT_EQ(p["cluster_size"].integer(), int_after(out, "\tCluster Size: "));
  EXPECT_EQ(p["inputs_per_cluster"].integer(),
            int_after(out, "\tDistinct Input Pins Per Cluster: "));
  EXPECT_EQ(p["clocks_per_cluster"].integer(), int_after(out, "\tClock Pins Per Cluster: "));
  const bool clustered = !p["no_clustering"].flag;
  const bool timing_driven = p["timing_driven"].flag && clustered;
  if (timing_driven) {
    const Stored f = Stored::as_float;
    expect_printed(p["alpha"], real_after(out, "\tTradeoff Parameter Alpha:"), 2, "alpha", f);
    expect_printed(p["beta"], real_after(out, "\tTradeoff Parameter Beta:"), 2, "beta", f);
    expect_printed(p["block_delay"], real_after(out, "\tDelay Through Blocks:"), 2, "delay", f);
  }

  const JsonValue& r = report["results"];
  EXPECT_EQ(r["clustered"].flag, clustered);
  const int clusters = static_cast<int>(r["clusters"].integer());
  if (clustered) {
    const size_t at = out.find(" Logic Blocks packed into ");
    ASSERT_NE(at, std::string::npos);
    int packed, made;
    ASSERT_EQ(std::sscanf(out.c_str() + out.rfind('\n', at) + 1,
                          "%d Logic Blocks packed into %d Clusters.", &packed, &made),
              2);
    EXPECT_EQ(packed, logic_blocks);
    EXPECT_EQ(clusters, made);
  } else {
    EXPECT_EQ(clusters, logic_blocks);
  }
  expect_distribution(r["blocks_per_cluster"], line_after(out, "Logic Blocks / Cluster\t"),
                      clusters, "blocks");
  expect_distribution(r["inputs_per_cluster"], line_after(out, "Used Inputs / Cluster\t"), clusters,
                      "inputs");
  expect_distribution(r["clocks_per_cluster"], line_after(out, "Used Clocks / Cluster\t"), clusters,
                      "clocks");
  EXPECT_DOUBLE_EQ(r["logic_utilization"].number,
                   static_cast<double>(logic_blocks) /
                       (static_cast<double>(clusters) * p["cluster_size"].integer()));
  if (!clustered) {
    for (const char* key :
         {"intercluster_nets", "local_input_fraction", "critical_path", "activity", "power"})
      EXPECT_TRUE(r[key].is_null()) << key;
    return;
  }

  EXPECT_EQ(r["intercluster_nets"].integer(), int_after(out, "Total Intercluster Nets:  "));
  EXPECT_EQ(r["intercluster_pins"].integer(), int_after(out, "Total Intercluster Pins:  "));
  EXPECT_EQ(r["intracluster_nets"].integer(), int_after(out, "Total Intracluster Nets:  "));
  EXPECT_EQ(r["intracluster_pins"].integer(), int_after(out, "Total Intracluster Pins:  "));
  const struct {
    const char* key;
    const char* prefix;
  } ratios[] = {
      {"outputs_used_outside_cluster", "Average number of cluster outputs used outside cluster: "},
      {"fraction_outputs_made_local", "Fraction outputs made local: "},
      {"used_inputs_per_ble", "Average number of used LUT inputs per BLE (excluding clocks): "},
      {"local_input_fraction", "Average fraction of BLE (LUT) inputs generated locally: "}};
  for (const auto& ratio : ratios)
    expect_printed(r[ratio.key], real_after(out, ratio.prefix), 6, ratio.key);

  const JsonValue& a = r["activity"];
  EXPECT_EQ(a["nets"].integer(), int_after(out, "Total Nets:  "));
  EXPECT_EQ(a["pins"].integer(), int_after(out, "Total Pins:  "));
  const struct {
    const char* key;
    const char* prefix;
  } activities[] = {{"total", "Total Act:   "},
                    {"average", "Average Act: "},
                    {"stddev", "StdDev Act:  "},
                    {"intercluster_average", "Average Intercluster Act: "},
                    {"intercluster_stddev", "Intercluster StdDev Act:  "},
                    {"intracluster_average", "Average Intracluster Act: "},
                    {"intracluster_stddev", "Intracluster StdDev Act:  "}};
  for (const auto& activity : activities)
    expect_printed(a[activity.key], real_after(out, activity.prefix), 6, activity.key,
                   Stored::as_float);
  expect_printed(r["power"]["total"], real_after(out, "Total Power:  "), 6, "power",
                 Stored::as_float);

  const JsonValue& path = r["critical_path"];
  if (!timing_driven) {
    EXPECT_TRUE(path.is_null());
    return;
  }
  // The final report of each file: the last path written and the last analysis's delay.
  const std::string path_report = read_file("reports/ploxen_critical_path.echo");
  EXPECT_EQ(path["blocks"].integer(),
            int_after(path_report, "Total Number of Blocks on Crit Path= "));
  EXPECT_EQ(path["external_nets"].integer(),
            int_after(path_report, "Number of external nets on Crit Path="));
  const std::string lengths = read_file("reports/ploxen_critical_length.echo");
  const std::string last_row = lengths.substr(lengths.find_last_of('\n', lengths.size() - 2) + 1);
  int cluster, blocks;
  double delay;
  ASSERT_EQ(std::sscanf(last_row.c_str(), "%d %d %lf", &cluster, &blocks, &delay), 3) << last_row;
  expect_printed(path["delay"], delay, 2, "critical path delay", Stored::as_float);
}

// The checker recounts every cluster from the ".net" file on its own; its report must agree with
// what it prints and, cluster for cluster, with the packer's report.
TEST_P(RunReport, CheckReportAgreesWithTheCheckAndThePacker) {
  const ReportCase& c = GetParam();
  SKIP_WITHOUT_BENCHMARKS(c.benchmark + ".blif");
  ScratchDir dir;
  fs::copy_file(benchmarks_dir() / (c.benchmark + ".blif"), c.benchmark + ".blif");
  std::vector<std::string> args{c.benchmark + ".blif", "out.net",     "-report_json",
                                "report.json",         "-report_dir", "reports"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  ASSERT_EQ(run_program(args).status, 0);
  const JsonValue packed = parse_json(read_file("report.json"));

  std::vector<std::string> check_args{"ploxen-check", c.benchmark + ".blif", "out.net",
                                      "-report_json", "check.json"};
  for (const char* option :
       {"lut_size", "cluster_size", "inputs_per_cluster", "clocks_per_cluster"}) {
    check_args.push_back(std::string("-") + option);
    check_args.push_back(std::to_string(packed["parameters"][option].integer()));
  }
  check_args.push_back("-global_clocks");
  check_args.push_back(packed["parameters"]["global_clocks"].flag ? "on" : "off");
  std::ostringstream out, err;
  Console console{out, err};
  ASSERT_EQ(check::run_ploxen_check(check_args, console), 0) << out.str();
  const JsonValue check = parse_json(read_file("check.json"));
  EXPECT_EQ(check["format"].text, "ploxen-check-report");
  EXPECT_EQ(check["version"].integer(), 1);
  const JsonValue& r = check["results"];
  EXPECT_TRUE(r["passed"].flag);
  EXPECT_EQ(r["violations"].integer(), 0);
  int clusters, logic_blocks, pads, nets;
  ASSERT_EQ(std::sscanf(line_after(out.str(), "Clusters: ").c_str(),
                        "%d.  Logic blocks: %d.  Pads: %d.  Nets: %d", &clusters, &logic_blocks,
                        &pads, &nets),
            4);
  EXPECT_EQ(r["clusters"].integer(), clusters);
  EXPECT_EQ(r["logic_blocks"].integer(), logic_blocks);
  EXPECT_EQ(r["pads"].integer(), pads);
  EXPECT_EQ(r["nets"].integer(), nets);
  expect_distribution(r["inputs_per_cluster"], line_after(out.str(), "Used Inputs / Cluster\t"),
                      clusters, "inputs");
  expect_distribution(r["clocks_per_cluster"], line_after(out.str(), "Used Clocks / Cluster\t"),
                      clusters, "clocks");

  const JsonValue& p = packed["results"];
  EXPECT_EQ(r["clusters"].integer(), p["clusters"].integer());
  EXPECT_EQ(r["inputs_per_cluster"]["histogram"].counts(),
            p["inputs_per_cluster"]["histogram"].counts());
  EXPECT_EQ(r["clocks_per_cluster"]["histogram"].counts(),
            p["clocks_per_cluster"]["histogram"].counts());
  EXPECT_EQ(check["netlist"]["logic_blocks"].integer(),
            packed["netlist"]["logic_blocks"].integer());
}

// Each case runs through both tests above. Between them they reach every branch: clustering with
// timing, clustering with timing off, where the critical path is null, and no clustering at all.
// The values 0.6 and 0.35 have no exact binary form, so they put the single-precision reading of
// the parameters to use.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunReport,
    ::testing::Values(
        ReportCase{"timing_driven", "b12_k4", {"-cluster_size", "4", "-inputs_per_cluster", "10"}},
        ReportCase{"timing_off_two_clocks",
                   "b14_k6",
                   {"-lut_size", "6", "-cluster_size", "8", "-inputs_per_cluster", "27",
                    "-clocks_per_cluster", "2", "-timing_driven", "off", "-global_clocks", "off"}},
        ReportCase{"not_power_driven",
                   "b13_k4",
                   {"-cluster_size", "10", "-inputs_per_cluster", "22", "-power_driven", "off",
                    "-alpha", "0.6", "-block_delay", "0.35", "-connection_driven", "on"}},
        ReportCase{"no_clustering", "b12_k4", {"-no_clustering"}}),
    [](const auto& info) { return info.param.name; });

// Netlist and file names are bytes; both reports are UTF-8 all the same (the strict reader refuses
// anything else) and give the bytes back through the surrogate escapes, valid characters as they
// are.
TEST(ReportNames, BytesThatAreNotUtf8ReadBackFromBothReports) {
  ScratchDir dir;
  const std::string model = "bad\xff\xc3\xa9\xe2\x82";
  const std::string blif = "n\xfe.blif";
  write_file(blif, ".model " + model + "\n.inputs a\n.outputs b\n.names a b\n1 1\n.end\n");
  ASSERT_EQ(run_program({blif, "m.net", "-report_json", "r.json"}).status, 0);
  const JsonValue report = parse_json(read_file("r.json"));
  EXPECT_EQ(report["netlist"]["name"].text, model);
  EXPECT_EQ(report["netlist"]["file"].text, blif);

  std::ostringstream out, err;
  Console console{out, err};
  ASSERT_EQ(
      check::run_ploxen_check({"ploxen-check", blif, "m.net", "-report_json", "c.json"}, console),
      0)
      << out.str();
  const JsonValue check = parse_json(read_file("c.json"));
  EXPECT_EQ(check["netlist"]["name"].text, model);
  EXPECT_EQ(check["netlist"]["file"].text, blif);
}

// A run that fails leaves no report of a success where -report_json points: the report of an
// earlier run is replaced by the failure's, even when the fault is on the command line before
// the option. A word that is only the value of another option names no report.
struct FailedRun {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* error; // the failure report's "error" (null for JSON null), or "untouched"
};

class FailedRunReport : public ::testing::TestWithParam<FailedRun> {};

TEST_P(FailedRunReport, ReplacesTheReportOfAnEarlierRun) {
  const FailedRun& c = GetParam();
  ScratchDir dir;
  write_file("m.blif", ".model m\n.inputs a b\n.outputs c\n.names a b c\n11 1\n.end\n");
  write_file("m.act", "a 0.5\nb 0.5\n");
  fs::create_directory("taken");
  ASSERT_EQ(run_program({"m.blif", "m.net", "-report_json", "r.json"}).status, 0);
  const std::string earlier = read_file("r.json");

  const RunResult run = run_program(c.args);
  EXPECT_EQ(run.status, c.status) << run.out;
  if (std::string(c.error == nullptr ? "" : c.error) == "untouched") {
    EXPECT_EQ(read_file("r.json"), earlier);
    return;
  }
  const JsonValue report = parse_json(read_file("r.json"));
  EXPECT_EQ(report.keys, (std::vector<std::string>{"format", "version", "status", "error"}));
  EXPECT_EQ(report["format"].text, "ploxen-report");
  EXPECT_EQ(report["version"].integer(), 1);
  EXPECT_EQ(report["status"].integer(), c.status);
  if (c.error == nullptr) {
    EXPECT_TRUE(report["error"].is_null());
    return;
  }
  EXPECT_EQ(report["error"].text, c.error);
  EXPECT_NE(run.out.find(c.error), std::string::npos) << run.out;
}

// Either program, in-process: its arguments after the program name in, status and output out.
struct Program {
  const char* name;
  RunResult (*run)(const std::vector<std::string>& args);
};

RunResult run_check_program(const std::vector<std::string>& args) {
  std::vector<std::string> words{"ploxen-check"};
  words.insert(words.end(), args.begin(), args.end());
  std::ostringstream out, err;
  Console console{out, err};
  RunResult result;
  result.status = check::run_ploxen_check(words, console);
  result.out = out.str();
  result.err = err.str();
  return result;
}

class ReportNamedOnTheCommandLine : public ::testing::TestWithParam<Program> {};

// The report a failed run replaces is found by the options' arity, outside the parser: it must
// agree with the parser on every option the help lists. Put before "-report_json r.json" on a
// run whose netlist is missing, an option that takes a value takes "-report_json", so the run is
// refused and names no report; a flag leaves "-report_json r.json" to name it, and the failure
// is reported there.
TEST_P(ReportNamedOnTheCommandLine, AgreesWithTheParserOnEveryOption) {
  ScratchDir dir;
  const std::string help = GetParam().run({"--help"}).out;
  std::istringstream lines(help);
  int options = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -") || line.starts_with("  -h,") || line.starts_with("  -V,"))
      continue;
    std::istringstream words(line);
    std::string option, value;
    words >> option >> value;
    SCOPED_TRACE(line);
    ++options;
    write_file("r.json", "earlier\n");
    const RunResult run =
        GetParam().run({"missing.blif", "m.net", option, "-report_json", "r.json"});
    EXPECT_NE(run.status, 0) << run.out;
    const bool reported = read_file("r.json") != "earlier\n";
    EXPECT_EQ(reported, value.empty());
    if (reported) {
      EXPECT_EQ(parse_json(read_file("r.json"))["status"].integer(), run.status);
    }
  }
  EXPECT_GT(options, 5) << help;
}

INSTANTIATE_TEST_SUITE_P(Programs, ReportNamedOnTheCommandLine,
                         ::testing::Values(Program{"ploxen", run_program},
                                           Program{"ploxen_check", run_check_program}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedRunReport,
    ::testing::Values(
        FailedRun{"option_refused_before_the_report",
                  {"m.blif", "m.net", "-cluster_size", "0", "-report_json", "r.json"},
                  1,
                  "Error:  cluster_size must be greater than 0."},
        FailedRun{"option_refused_after_a_flag",
                  {"m.blif", "m.net", "-no_clustering", "-report_json", "r.json", "-bogus", "x"},
                  1,
                  "Unrecognized option: -bogus.  Aborting."},
        FailedRun{
            "two_line_message",
            {"m.blif", "m.net", "-report_json", "r.json", "-activity_in", "m.act"},
            1,
            "Error: you have specified an input activity file, but\nno output activity file."},
        FailedRun{"netlist_missing",
                  {"missing.blif", "m.net", "-report_json", "r.json"},
                  1,
                  "Error opening file missing.blif for r access."},
        FailedRun{"output_cannot_be_opened",
                  {"m.blif", "taken", "-report_json", "r.json"},
                  1,
                  "Error opening file taken for w access."},
        FailedRun{"activity_faults_listed_before",
                  {"m.blif", "m.net", "-activity_in", "m.act", "-activity_out", "m.ac2",
                   "-report_json", "r.json"},
                  255,
                  nullptr},
        FailedRun{"report_name_only_a_value",
                  {"m.blif", "m.net", "-function_out", "-report_json", "r.json"},
                  1,
                  "untouched"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ploxen::test

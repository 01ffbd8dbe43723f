// ploxen-check as a program: its exit statuses, the ".net" files of ploxen's default and
// unclustered runs under the default options, the truth tables of OFF-set covers, and -blif_out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "check_fixture.h"
#include "support/json_reader.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

// Runs the real executable through the shell, which splits `args` at blanks. Both output streams
// go to out.txt, replaced by each run, so a test must read it before the next call. The result is
// -1 when the shell did not exit normally, which matches none of the expected statuses.
int run_binary(const std::string& args) {
  const std::string command = std::string(PLOXEN_CHECK_BINARY) + " " + args + " > out.txt 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CheckProgram, ExitStatuses) {
  ScratchDir dir;
  write_file("small.blif", kSmallBlif);
  write_file("small.net", kSmallNet);
  // The .global record has 13 characters and each pad record 22, so the fourth pad, d, would end
  // at 101; 99 characters stop just before the newline of its pin list.
  write_file("bad.net", std::string(kSmallNet).substr(0, 99)); // inside a pin list
  // Status 2 stands for a wrong command line, 1 for a file that cannot be read or does not pass, 0
  // for a pass. The limits follow from the other options: two clusters' worth of 4-input LUTs
  // allow 8 input pins, so 9 is refused, and 2 clock pins are too many for the default of one
  // block per cluster. The path "." exists but is a directory, and must be reported like a file
  // that cannot be opened.
  const struct {
    const char* args;
    int status;
    const char* output;
  } cases[] = {
      {"", 2, "Usage:  ploxen-check netlist.blif packed.net"},
      {"small.blif", 2, "Error:  two files are needed"},
      {"small.blif small.net -cluster_size", 2, "-cluster_size option requires an integer"},
      {"small.blif small.net -cluster_size 2x", 2, "-cluster_size option requires an integer"},
      {"small.blif small.net -lut_size 8", 2, "lut_size must be between 2 and 7"},
      {"small.blif small.net -cluster_size 2 -inputs_per_cluster 9", 2,
       "Number of input pins must be between lut_size and cluster_size * lut_size"},
      {"small.blif small.net -clocks_per_cluster 2", 2,
       "Number of clock pins must be between 1 and cluster_size"},
      {"small.blif small.net -global_clocks yes", 2, "-global_clocks must be on or off"},
      {"small.blif small.net -no_such_option", 2, "Unrecognized option: -no_such_option."},
      {"small.blif missing.net", 1, "Error opening file missing.net for r access."},
      {"missing.blif small.net", 1, "Error:  cannot read the netlist missing.blif."},
      {"small.blif .", 1, "Error opening file . for r access."},
      {"small.blif small.net -function_in .", 1, "Error opening file . for r access."},
      {"small.blif bad.net -cluster_size 2 -inputs_per_cluster 5", 1, "Error in bad.net, line"},
      // The default input count is N * K, as in ploxen: 8 input pins, so 11 in all.
      {"small.blif small.net -cluster_size 2", 1, "the pin list has 8 entries, expected 11"},
      {"small.blif small.net -cluster_size 2 -inputs_per_cluster 5", 0, "\nOK\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // EXPECT rather than ASSERT, so one wrong status does not hide the cases after it.
    EXPECT_EQ(run_binary(c.args), c.status);
    EXPECT_NE(read_file("out.txt").find(c.output), std::string::npos) << read_file("out.txt");
  }
}

// ploxen's own output under its defaults (clustered with N = 1) and without clustering passes
// the check under the check's defaults.
TEST(CheckProgram, DefaultAndUnclusteredRunsPassWithTheDefaults) {
  ScratchDir dir;
  fs::create_directories("outp");
  write_file("small.blif", kSmallBlif);
  for (const char* mode : {"", "-no_clustering"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> args{"small.blif", "small.net"};
    // The empty mode stands for the default run and must not be passed on, as it would be an
    // argument of its own.
    if (*mode)
      args.push_back(mode);
    // Later steps read the small.net written by this run, so a failed run ends the test rather
    // than letting the file of the previous mode be checked.
    ASSERT_EQ(run_program(args).status, 0);
    const std::string net = read_file("small.net");
    // The empty option list is the point here: both layouts must pass without telling the check
    // how the file was made.
    EXPECT_EQ(check_texts(kSmallBlif, net, nullptr, {}).status, 0);
  }
}

// Without clustering each block is a record of its own, with a header comment that tells what the
// block uses. The test looks at both: the layout against a larger architecture, and the comment
// against the block.
TEST(CheckProgram, SingleBlockRecords) {
  ScratchDir dir;
  fs::create_directories("outp");
  write_file("small.blif", kSmallBlif);
  ASSERT_EQ(run_program({"small.blif", "small.net", "-no_clustering"}).status, 0);
  const std::string net = read_file("small.net");
  ASSERT_NE(net.find(".clb x  # Only LUT used.\n"), std::string::npos) << net;

  // Such records have their own layout: a larger architecture is noted once.
  CheckRunResult result = check_texts(kSmallBlif, net, nullptr, {"-cluster_size", "2"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("a record written without clustering (one block, 4 input pins, 1 "
                            "clock pin), but the architecture has -cluster_size 2"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("1 violation found.\n"), std::string::npos) << result.out;

  std::string damaged = net;
  // 19 is the length of the text searched for, so exactly that is replaced. Only the comment
  // changes; the pins and the subblock stay right, and the check must still object.
  damaged.replace(damaged.find("x  # Only LUT used."), 19, "x  # Only LATCH used.");
  result = check_texts(kSmallBlif, damaged, nullptr, {});
  EXPECT_NE(result.out.find("Violation: cluster 0 (x), block x: header comment '# Only LATCH "
                            "used.', expected '# Only LUT used.'\n"),
            std::string::npos)
      << result.out;
}

// Covers whose rows all end in 0 give the OFF-set; the tables ploxen writes for them pass, and
// the ON-set reading of the same rows does not.
TEST(CheckProgram, TruthTablesOfOffSetCovers) {
  ScratchDir dir;
  fs::create_directories("outp");
  // The row 11 0 makes y 0 for a = b = 1 and 1 otherwise. With the two unused inputs as the low
  // bits, entries 0 to 11 are 1 and 12 to 15 are 0.
  const std::string blif = ".model off\n.inputs a b\n.outputs y\n.names a b y\n11 0\n.end\n";
  write_file("off.blif", blif);
  ASSERT_EQ(run_program({"off.blif", "small.net", "-function_out", "off.fun"}).status, 0);
  const std::string net = read_file("small.net");
  EXPECT_EQ(read_file("off.fun"), "subblock_function y 1111111111110000\n");
  // check_texts writes small.net again with the text just read, under its own small.blif, so
  // off.blif is no longer needed.
  EXPECT_EQ(check_texts(blif, net, read_file("off.fun").c_str(), {}).status, 0);
  // This table is the exact inverse, so the very first entry, inputs 0000, already differs.
  const CheckRunResult on_set =
      check_texts(blif, net, "subblock_function y 0000000000001111\n", {});
  EXPECT_NE(on_set.out.find("the truth table gives 0 for inputs 0000, the netlist 1"),
            std::string::npos)
      << on_set.out;
}

TEST(CheckProgram, MalformedFunctionFileEndsTheCheck) {
  ScratchDir dir;
  // The line names a block but has no table. That is an error in the file, reported with its line,
  // and not a violation of the design.
  const CheckRunResult result =
      check_texts(kSmallBlif, kSmallNet, "subblock_function x\n", kSmallArchitecture);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Error in small.fun, line 1: expected \"subblock_function <block> "
                            "<truth table>\".\n"),
            std::string::npos)
      << result.out;
}

// The blocks come in the order of the packed file, q, z, x, r, k, not in that of kSmallBlif.
// Covers are written as full rows of ones, so x OR c takes the three rows 01, 10 and 11 instead of
// two with dashes. The net inside block q has no name in the packed file and is called q$d. The
// latches' start value 0 becomes 3, which BLIF defines as unknown, and the input spare is kept
// although it has no pad.
const char* const kSmallFlatBlif = R"(# Flat netlist of small.net, written by ploxen-check
.model small
.inputs a b c d en clk spare
.outputs x q z k
.names x c q$d
01 1
10 1
11 1
.latch q$d q re clk 3
.names q r en z
001 1
010 1
100 1
111 1
.names a b x
11 1
.latch d r re clk 3
.names k
1
.end
)";

// Needs the architecture of kSmallNet in front, because the flat netlist is written only for a
// design that passes.
std::vector<std::string> with_blif_out(const std::string& path) {
  std::vector<std::string> options = kSmallArchitecture;
  options.insert(options.end(), {"-blif_out", path});
  return options;
}

TEST(BlifOut, WritesTheCheckedDesign) {
  ScratchDir dir;
  const CheckRunResult result =
      check_texts(kSmallBlif, kSmallNet, kSmallFunctions, with_blif_out("flat.blif"));
  ASSERT_EQ(result.status, 0) << result.out;
  // Compared as a whole, so any change of order, spacing or header in the output has to be made in
  // the constant too.
  EXPECT_EQ(read_file("flat.blif"), kSmallFlatBlif);
  EXPECT_FALSE(file_exists("flat.blif.ploxen-check-tmp"));
  // Placed after the checks on the text, which therefore run on every machine; only the proof
  // needs the external tool.
  if (!abc_installed())
    GTEST_SKIP() << "berkeley-abc is not installed; install it to prove the flat BLIF equivalent";
  // small.blif was left in the directory by check_texts. The exit status shows only that the tool
  // ran, so its verdict is looked up in the log.
  ASSERT_EQ(std::system("berkeley-abc -c \"cec small.blif flat.blif\" > cec.log 2>&1"), 0);
  EXPECT_NE(read_file("cec.log").find("Networks are equivalent"), std::string::npos)
      << read_file("cec.log");
}

// The net between a LUT and its flip-flop needs a name that no net has.
TEST(BlifOut, LatchInputNamesAvoidNetNames) {
  ScratchDir dir;
  std::string blif = kSmallBlif;
  // Net k is renamed to q$d, the very name the flip-flop input of q would get. The name has to
  // change in every place, the cover, the output list, the pad, the cluster and its subblock, or
  // the check would fail before anything is written.
  blif.replace(blif.find(".names k\n"), 9, ".names q$d\n");
  blif.replace(blif.find(" z k\n"), 5, " z q$d\n");
  std::string net = kSmallNet;
  net.replace(net.find("out:k\npinlist: k"), 16, "out:q$d\npinlist: q$d");
  net.replace(net.find(".clb k\npinlist: open open open open open k"), 42,
              ".clb q$d\npinlist: open open open open open q$d");
  net.replace(net.find("subblock: k "), 12, "subblock: q$d ");
  // The function file is left out because its table still carries the name k.
  const CheckRunResult result = check_texts(blif, net, nullptr, with_blif_out("flat.blif"));
  ASSERT_EQ(result.status, 0) << result.out;
  // The taken name gets a number behind it, giving q$d1.
  EXPECT_NE(read_file("flat.blif").find(".latch q$d1 q re clk 3\n"), std::string::npos)
      << read_file("flat.blif");
}

TEST(BlifOut, NothingIsWrittenWhenTheCheckFails) {
  ScratchDir dir;
  std::string net = kSmallNet;
  // Swaps the two inputs of q. The function x OR c would be the same, but the check compares
  // inputs by position, so this is a violation.
  net.replace(net.find("subblock: q 0 1"), 15, "subblock: q 1 0");
  CheckRunResult result = check_texts(kSmallBlif, net, nullptr, with_blif_out("flat.blif"));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("flat.blif is not written.\n"), std::string::npos) << result.out;
  EXPECT_FALSE(file_exists("flat.blif"));

  // Now the design itself passes and only the output path is bad; that too must give status 1 and
  // no OK.
  result = check_texts(kSmallBlif, kSmallNet, nullptr, with_blif_out("no/such/dir/flat.blif"));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Error:  could not write file no/such/dir/flat.blif.\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("OK\n"), std::string::npos);
}

// The report tells the verdict, passed or not; a check without one (input it cannot read, a
// command line it refuses, even with -report_json after the fault) replaces the report of an
// earlier check with the failure's. A report that cannot be written fails the check like any
// other file.
TEST(ReportJson, TellsEveryVerdictAndReplacesAnEarlierReportOnFailure) {
  ScratchDir dir;
  std::string wrong = kSmallNet;
  wrong.replace(wrong.find("subblock: q 0 1"), 15, "subblock: q 1 0");
  const struct {
    const char* name;
    std::string net;
    std::vector<std::string> options; // before -report_json
    int status;
    const char* verdict; // in the report of a verdict, or the start of the failure's "error"
  } cases[] = {
      {"passes", kSmallNet, {"-inputs_per_cluster", "5"}, 0, "\"passed\": true,"},
      {"fails", wrong, {"-inputs_per_cluster", "5"}, 1, "\"passed\": false,"},
      {"unreadable",
       std::string(kSmallNet).substr(0, 99),
       {"-inputs_per_cluster", "5"},
       1,
       "Error in small.net, line"},
      {"refused", kSmallNet, {"-lut_size", "8"}, 2, "Error:  lut_size must be between 2 and 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("report.json", "{\"format\": \"ploxen-check-report\", \"results\": {}}\n");
    std::vector<std::string> options{"-cluster_size", "2"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    options.insert(options.end(), {"-report_json", "report.json"});
    const CheckRunResult result = check_texts(kSmallBlif, c.net, nullptr, options);
    EXPECT_EQ(result.status, c.status) << result.out;
    const std::string report = read_file("report.json");
    EXPECT_TRUE(
        report.starts_with("{\n  \"format\": \"ploxen-check-report\",\n  \"version\": 1,\n"))
        << report;
    if (c.verdict[0] == '"') {
      EXPECT_NE(report.find(c.verdict), std::string::npos) << report;
      continue;
    }
    const JsonValue failure = parse_json(report);
    EXPECT_EQ(failure.keys, (std::vector<std::string>{"format", "version", "status", "error"}));
    EXPECT_EQ(failure["status"].integer(), c.status);
    EXPECT_TRUE(failure["error"].text.starts_with(c.verdict)) << report;
    EXPECT_TRUE(result.out.find(failure["error"].text) != std::string::npos) << result.out;
  }

  if (!file_exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  const CheckRunResult full =
      check_texts(kSmallBlif, kSmallNet, nullptr,
                  {"-cluster_size", "2", "-inputs_per_cluster", "5", "-report_json", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_TRUE(full.out.ends_with("Error:  could not write file /dev/full.\n")) << full.out;
}

// -blif_out into a FIFO or a device is written in place; a device that cannot take it fails.
TEST(BlifOut, SpecialFilesAreWrittenInPlace) {
  ScratchDir dir;
  // Gives the text to compare with. Both runs use the same input names, so the headers agree as
  // well.
  ASSERT_EQ(check_texts(kSmallBlif, kSmallNet, nullptr, with_blif_out("regular.blif")).status, 0);
  ASSERT_EQ(::mkfifo("pipe.blif", 0600), 0);
  std::string received;
  // Opening a FIFO for writing waits until someone opens it for reading, so the reader must be in
  // a thread of its own; in one thread the check would wait forever.
  std::thread reader([&] { received = read_file("pipe.blif"); });
  const CheckRunResult piped =
      check_texts(kSmallBlif, kSmallNet, nullptr, with_blif_out("pipe.blif"));
  // Waits until the reader has seen the end of the data; `received` must not be read before that.
  reader.join();
  EXPECT_EQ(piped.status, 0) << piped.out;
  EXPECT_EQ(received, read_file("regular.blif"));
  // Still a FIFO: a temporary file renamed onto the path would have replaced it with a regular
  // file.
  EXPECT_EQ(fs::status("pipe.blif").type(), fs::file_type::fifo);
  if (file_exists("/dev/full")) {
    const CheckRunResult full =
        check_texts(kSmallBlif, kSmallNet, nullptr, with_blif_out("/dev/full"));
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.out.find("Error:  could not write file /dev/full.\n"), std::string::npos)
        << full.out;
    EXPECT_EQ(full.out.find("OK\n"), std::string::npos);
  }
}

// Eight checks at once write -blif_out to one path: each passes, and the file is one of the two
// designs' whole, with no temporary left.
TEST(BlifOut, ConcurrentRunsInOneDirectoryDoNotCollide) {
  ScratchDir dir;
  write_file("small.blif", kSmallBlif);
  write_file("a.net", kSmallNet);
  write_file("b.net", kSmallNet); // its name is in the output's header
  // One output for each input name, made by single runs. As they differ in the header, a mix of
  // two runs could match neither.
  std::string expected[2];
  for (int i = 0; i < 2; ++i) {
    const std::string net = i == 0 ? "a.net" : "b.net";
    ASSERT_EQ(run_binary("small.blif " + net + " -cluster_size 2 -inputs_per_cluster 5 -blif_out " +
                         net + ".blif"),
              0);
    expected[i] = read_file(net + ".blif");
  }
  std::string script;
  // Even runs read a.net and odd ones b.net, all writing flat.blif. The & puts each in the
  // background, so its exit status is lost to the script; a failed run leaves a line in
  // failures.txt instead.
  for (int i = 0; i < 8; ++i)
    script += std::string(PLOXEN_CHECK_BINARY) + " small.blif " + (i % 2 ? "b.net" : "a.net") +
              " -cluster_size 2 -inputs_per_cluster 5 -blif_out flat.blif > run" +
              std::to_string(i) + ".txt 2>&1 || echo failed >> failures.txt &\n";
  // wait keeps the script from ending, and the test from looking at the directory, while runs are
  // still going on.
  write_file("rounds.sh", script + "wait\n");
  // Whether runs overlap at the critical moment depends on timing, so five rounds give a collision
  // more chances to show.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // Tells only that the script itself ran; failed checks are seen by the file tested next.
    ASSERT_EQ(std::system("bash rounds.sh"), 0);
    EXPECT_FALSE(file_exists("failures.txt")) << read_file("run0.txt");
    const std::string published = read_file("flat.blif");
    // Which design finishes last is open, so either text is right as long as it is complete.
    EXPECT_TRUE(published == expected[0] || published == expected[1]);
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
      const std::string name = entry.path().filename().string();
      // Looks for leftovers by pattern, a leading dot or "tmp" in the name, since concurrent runs
      // may use temporary names that cannot be listed here.
      EXPECT_TRUE(name[0] != '.' && name.find("tmp") == std::string::npos) << name;
    }
  }
}

} // namespace
} // namespace ploxen::test

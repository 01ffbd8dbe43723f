// A run whose output cannot be written must fail, never report success.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/json_reader.h"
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
  const char* label; // the file that cannot be written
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
    ::testing::Values(
        FailingFile{"net_file", {"m.blif", "/dev/full", "-no_clustering"}, "/dev/full"},
        FailingFile{"activity_out",
                    {"m.blif", "m.net", "-no_clustering", "-activity_in", "m.act", "-activity_out",
                     "/dev/full"},
                    "/dev/full"},
        FailingFile{"function_out",
                    {"m.blif", "m.net", "-no_clustering", "-function_out", "/dev/full"},
                    "/dev/full"},
        FailingFile{"report_json",
                    {"m.blif", "m.net", "-no_clustering", "-report_json", "/dev/full"},
                    "/dev/full"}),
    [](const auto& info) { return std::string(info.param.label); });

// The temporary files of whole-published outputs, left anywhere under the working directory.
std::vector<std::string> temporaries_left() {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
    if (entry.path().filename().string().starts_with(".ploxen-tmp-"))
      left.push_back(entry.path().string());
  return left;
}

// A clustering run computes the net metrics while it clusters, yet what it shows must be what
// the stages in order would show: a failure in one file ends the run before anything of a later
// stage appears. The chain is long enough for every file concerned to be written out well before
// it is closed. The report files are published only when closed, at the end of the run, so a run
// that fails leaves none of them.
struct StageFailure {
  const char* name;
  std::vector<std::string> extra_args;
  const char* broken_file; // made a link to /dev/full, or a directory when `open_fails`
  bool open_fails;
  const char* message;
};

void PrintTo(const StageFailure& c, std::ostream* os) {
  *os << c.name;
}

class ClusteringStageFailures : public ::testing::TestWithParam<StageFailure> {};

TEST_P(ClusteringStageFailures, ShowOnlyWhatEarlierStagesWrote) {
  if (!dev_full_available())
    GTEST_SKIP() << "no /dev/full";
  namespace fs = std::filesystem;
  const StageFailure& c = GetParam();
  ScratchDir dir;
  std::string netlist = ".model chain\n.inputs n0\n.outputs n6000\n";
  for (int i = 1; i <= 6000; ++i)
    netlist += ".names n" + std::to_string(i - 1) + " n" + std::to_string(i) + "\n1 1\n";
  write_file("chain.blif", netlist + ".end\n");
  fs::create_directory("outp");
  std::vector<std::string> args{"chain.blif", "chain.net"};
  args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
  ASSERT_EQ(run_program(args).status, 0);
  const char* const report_files[] = {"outp/chain.out", "outp/chain.out1",
                                      "ploxen_critical_path.echo", "ploxen_critical_length.echo"};
  fs::remove("chain.net");
  for (const char* file : report_files)
    fs::remove(file);

  if (c.open_fails)
    fs::create_directory(c.broken_file);
  else
    fs::create_symlink("/dev/full", c.broken_file);
  RunResult result = run_program(args);
  EXPECT_EQ(result.status, 1);
  const std::string message = c.message;
  ASSERT_GE(result.out.size(), message.size());
  EXPECT_EQ(result.out.substr(result.out.size() - message.size()), message);
  EXPECT_EQ(result.out.find("Clustering Statistics"), std::string::npos);
  EXPECT_NE(result.out.find("Average Density = "), std::string::npos);
  EXPECT_FALSE(file_exists("chain.net"));
  // Of the report files the run had open, not a part is left.
  for (const char* file : report_files) {
    if (std::string(file) != c.broken_file) {
      EXPECT_FALSE(file_exists(file)) << file;
    }
  }
  EXPECT_EQ(temporaries_left(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Chain, ClusteringStageFailures,
    ::testing::Values(
        StageFailure{"MetricFile",
                     {},
                     "outp/chain.out",
                     false,
                     "Error:  could not write file outp/chain.out.\n"},
        StageFailure{"MetricFileUntimed",
                     {"-timing_driven", "off"},
                     "outp/chain.out",
                     false,
                     "Error:  could not write file outp/chain.out.\n"},
        StageFailure{"PathReportOpen",
                     {},
                     "ploxen_critical_path.echo",
                     true,
                     "Error opening file ploxen_critical_path.echo for w access.\n"},
        // The first critical path, all of the chain, is written out as clustering starts.
        StageFailure{"PathReportWrite",
                     {},
                     "ploxen_critical_path.echo",
                     false,
                     "Error:  could not write file ploxen_critical_path.echo.\n"}),
    [](const ::testing::TestParamInfo<StageFailure>& info) { return info.param.name; });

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

// Runs `words` (the program first) in a child process with standard output on `out_fd`,
// `extra_fd` as its file descriptor 3 (when not -1), SIGPIPE and SIGXFSZ as a shell would leave
// them, `file_size_limit` as its RLIMIT_FSIZE (ulimit -f) and standard error on `err_fd` (when
// not -1); returns the wait status.
int spawn_and_wait(std::vector<std::string> words, int out_fd, int extra_fd = -1,
                   rlim_t file_size_limit = RLIM_INFINITY, int err_fd = -1) {
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{file_size_limit, file_size_limit};
    if (file_size_limit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      ::_exit(126);
    ::dup2(out_fd, STDOUT_FILENO);
    if (err_fd >= 0)
      ::dup2(err_fd, STDERR_FILENO);
    if (extra_fd >= 0)
      ::dup2(extra_fd, 3);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int raw = -1;
  ::waitpid(pid, &raw, 0);
  return raw;
}

int run_child(const std::vector<std::string>& args, int out_fd, int extra_fd = -1) {
  std::vector<std::string> words{PLOXEN_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  return spawn_and_wait(words, out_fd, extra_fd);
}

// A chain of LUTs whose .net file is several times the size of a pipe's buffer.
std::string long_chain_netlist() {
  std::string text = ".model chain\n.inputs n0\n.outputs n3000\n";
  for (int i = 1; i <= 3000; ++i)
    text += ".names n" + std::to_string(i - 1) + " n" + std::to_string(i) + "\n1 1\n";
  return text + ".end\n";
}

TEST(WriteFailures, StandardOutputIntoAClosedPipeGivesStatusOne) {
  ScratchDir dir;
  write_file("m.blif", kNetlist);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0); // the child holds only the ends it is given
  ::close(ends[0]);                       // nobody will ever read
  int raw = run_child({"m.blif", "m.net", "-no_clustering"}, ends[1]);
  ::close(ends[1]);
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  EXPECT_EQ(WEXITSTATUS(raw), 1);
}

// The reader of the output file takes one byte and goes: the file cannot be written whole.
TEST(WriteFailures, OutputFileIntoAPipeClosedEarlyGivesTheWriteError) {
  ScratchDir dir;
  write_file("chain.blif", long_chain_netlist());
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0); // the child holds only the ends it is given
  std::thread reader([&] {
    char byte;
    [[maybe_unused]] ssize_t got = ::read(ends[0], &byte, 1);
    ::close(ends[0]);
  });
  int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(out, 0);
  int raw = run_child({"chain.blif", "/dev/fd/3", "-no_clustering"}, out, ends[1]);
  ::close(out);
  ::close(ends[1]);
  reader.join();
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::string message = "Error:  could not write file /dev/fd/3.\n";
  const std::string printed = read_file("out.txt");
  ASSERT_GE(printed.size(), message.size());
  EXPECT_EQ(printed.substr(printed.size() - message.size()), message);
}

// The failure report that replaced `path`: its status and error.
void expect_failure_report(const std::string& path, int status, const std::string& message) {
  const JsonValue report = parse_json(read_file(path));
  EXPECT_EQ(report.keys, (std::vector<std::string>{"format", "version", "status", "error"}));
  EXPECT_EQ(report["status"].integer(), status);
  EXPECT_EQ(report["error"].text + "\n", message);
}

// A file-size limit (ulimit -f) is a write failure like a full disk: the message and status 1,
// not death by SIGXFSZ, and no part of the file that could not be written is left, whether it
// was written in place or under a temporary name. The files written before it stay whole.
struct SizeLimitCase {
  const char* name;
  std::vector<std::string> extra_args;
  rlim_t limit;           // between the sizes of the files written before and the one that fails
  const char* failing;    // 3000 LUTs: input.echo ~200 kB, .net ~280 kB, critical path ~780 kB
  const char* kept_whole; // a file written before the failure, or null
};

void PrintTo(const SizeLimitCase& c, std::ostream* os) {
  *os << c.name;
}

class FileSizeLimit : public ::testing::TestWithParam<SizeLimitCase> {};

TEST_P(FileSizeLimit, IsTheWriteErrorOfTheFileThatPassesIt) {
  const SizeLimitCase& c = GetParam();
  ScratchDir dir;
  write_file("chain.blif", long_chain_netlist());
  std::vector<std::string> words{PLOXEN_BINARY, "chain.blif", "chain.net", "-report_json",
                                 "r.json"};
  words.insert(words.end(), c.extra_args.begin(), c.extra_args.end());
  int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(out, 0);
  int raw = spawn_and_wait(words, out);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  const std::string whole = c.kept_whole != nullptr ? read_file(c.kept_whole) : "";
  std::filesystem::remove(c.failing);

  raw = spawn_and_wait(words, out, -1, c.limit);
  ::close(out);
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::string message = std::string("Error:  could not write file ") + c.failing + ".\n";
  EXPECT_TRUE(read_file("out.txt").ends_with(message)) << read_file("out.txt");
  EXPECT_FALSE(file_exists(c.failing));
  EXPECT_EQ(temporaries_left(), std::vector<std::string>{});
  if (c.kept_whole != nullptr) {
    EXPECT_EQ(read_file(c.kept_whole), whole);
  }
  expect_failure_report("r.json", 1, message);
}

INSTANTIATE_TEST_SUITE_P(
    Chain, FileSizeLimit,
    ::testing::Values(
        SizeLimitCase{"EchoFile", {}, 100000, "input.echo", nullptr},
        SizeLimitCase{
            "NetFileWrittenInPlace", {"-timing_driven", "off"}, 250000, "chain.net", "input.echo"},
        SizeLimitCase{"PathReportInReportDir",
                      {"-report_dir", "rd"},
                      500000,
                      "rd/ploxen_critical_path.echo",
                      "rd/input.echo"}),
    [](const ::testing::TestParamInfo<SizeLimitCase>& info) { return info.param.name; });

// The companions meet the limit the same way, each with its own write error: ploxen-prep's
// netlist and ploxen-check's -blif_out, published whole, are simply not there.
TEST(WriteFailures, FileSizeLimitIsTheWriteErrorOfTheCompanionsToo) {
  ScratchDir dir;
  // A chain of ANDs, each with one of 16 inputs: nothing for ploxen-prep to take away.
  std::string netlist = ".model wide\n.inputs n0";
  for (int i = 0; i < 16; ++i)
    netlist += " a" + std::to_string(i);
  netlist += "\n.outputs n2000\n";
  for (int i = 1; i <= 2000; ++i)
    netlist += ".names n" + std::to_string(i - 1) + " a" + std::to_string(i % 16) + " n" +
               std::to_string(i) + "\n11 1\n";
  write_file("wide.blif", netlist + ".end\n");
  const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(spawn_and_wait({PLOXEN_BINARY, "wide.blif", "wide.net"}, devnull), 0);
  ::close(devnull);
  const struct {
    std::vector<std::string> words;
    const char* output;
    const char* message;
  } runs[] = {
      {{PLOXEN_PREP_BINARY, "wide.blif", "prepared.blif"},
       "prepared.blif",
       "cannot write the output netlist"},
      {{PLOXEN_CHECK_BINARY, "wide.blif", "wide.net", "-blif_out", "flat.blif"},
       "flat.blif",
       "Error:  could not write file flat.blif.\n"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.output);
    const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    const int raw = spawn_and_wait(run.words, out, -1, 20000, out); // the files are ~50 kB
    ::close(out);
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(read_file("out.txt").find(run.message), std::string::npos) << read_file("out.txt");
    EXPECT_FALSE(file_exists(run.output));
    EXPECT_EQ(temporaries_left(), std::vector<std::string>{});
  }
}

// Standard output that fails makes the status 1, so the report must not tell a success: it is
// the failure report, in both programs that write one.
TEST(WriteFailures, StandardOutputThatFailsLeavesAFailureReport) {
  if (!dev_full_available())
    GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  write_file("m.blif", kNetlist);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const std::vector<std::string> runs[] = {
      {PLOXEN_BINARY, "m.blif", "m.net", "-no_clustering", "-report_json", "r.json"},
      {PLOXEN_CHECK_BINARY, "m.blif", "m.net", "-report_json", "r.json"},
  };
  for (const std::vector<std::string>& words : runs) {
    SCOPED_TRACE(words[0]);
    const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(spawn_and_wait(words, devnull), 0); // a success report to replace
    ::close(devnull);
    ASSERT_NE(read_file("r.json").find("\"results\""), std::string::npos);
    const int raw = spawn_and_wait(words, full);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    expect_failure_report("r.json", 1, "Error:  could not write standard output.\n");
  }
  ::close(full);
}

} // namespace
} // namespace ploxen::test

// -report_dir: runs that share a working directory keep their report files apart. Eight runs at
// once in one directory, each with a report directory of its own, must leave exactly the files
// that each leaves when it runs alone, and nothing in the shared directory itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "driver/report_dir.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 8;
const char* kBenchmark = "b14_k4.blif";

// Run i: its own cluster size (so the runs' files differ), report directory and output names.
std::string command_of(int i) {
  const std::string run = "run" + std::to_string(i);
  return std::string(PLOXEN_BINARY) + " " + kBenchmark + " " + run + ".net -cluster_size " +
         std::to_string(i + 1) + " -report_dir " + run + " -report_json " + run + ".json > " + run +
         ".stdout";
}

std::set<std::string> files_under(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files.insert(fs::relative(entry.path(), root).generic_string());
  return files;
}

// A report's "time" object differs between runs; the rest must not.
std::string comparable(const std::string& name, const std::string& contents) {
  if (!name.ends_with(".json"))
    return contents;
  return contents.substr(0, contents.find("\n  \"time\": "));
}

TEST(ReportDir, ConcurrentRunsInOneDirectoryLeaveTheFilesOfSoloRuns) {
  SKIP_WITHOUT_BENCHMARKS(kBenchmark);
  ScratchDir shared;
  fs::copy_file(benchmarks_dir() / kBenchmark, kBenchmark);
  std::string together;
  for (int i = 0; i < kRuns; ++i)
    together += "(" + command_of(i) + "; echo $? > run" + std::to_string(i) + ".status) & ";
  ASSERT_EQ(std::system((together + "wait").c_str()), 0);

  // Only what each run was asked to write: no echo, metric or timing file of anyone's here.
  std::set<std::string> expected_here{kBenchmark};
  for (int i = 0; i < kRuns; ++i)
    for (const char* suffix : {".net", ".json", ".stdout", ".status"})
      expected_here.insert("run" + std::to_string(i) + suffix);
  std::set<std::string> here;
  for (const auto& entry : fs::directory_iterator(shared.path()))
    if (entry.is_regular_file())
      here.insert(entry.path().filename().string());
  EXPECT_EQ(here, expected_here);

  for (int i = 0; i < kRuns; ++i) {
    const std::string run = "run" + std::to_string(i);
    EXPECT_EQ(read_file(shared.path() / (run + ".status")), "0\n") << run;
    ScratchDir alone;
    fs::copy_file(benchmarks_dir() / kBenchmark, kBenchmark);
    ASSERT_EQ(std::system(command_of(i).c_str()), 0) << run;
    const std::set<std::string> reports = files_under(alone.path() / run);
    EXPECT_EQ(reports,
              (std::set<std::string>{"input.echo", "outp/b14_k4.out", "outp/b14_k4.out1",
                                     "ploxen_critical_length.echo", "ploxen_critical_path.echo"}))
        << run;
    EXPECT_EQ(files_under(shared.path() / run), reports) << run;
    for (const std::string& file : reports)
      EXPECT_EQ(read_file(shared.path() / run / file), read_file(alone.path() / run / file))
          << run << "/" << file;
    for (const char* suffix : {".net", ".json", ".stdout"}) {
      const std::string name = run + suffix;
      EXPECT_EQ(comparable(name, read_file(shared.path() / name)),
                comparable(name, read_file(alone.path() / name)))
          << name;
    }
  }
}

// Starts ploxen on `args` in a child process, its standard output on /dev/null; returns its id.
pid_t start_ploxen(std::vector<std::string> args) {
  args.insert(args.begin(), PLOXEN_BINARY);
  std::vector<char*> argv;
  for (std::string& word : args)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

bool exited_with_zero(pid_t pid) {
  int raw = -1;
  return ::waitpid(pid, &raw, 0) == pid && WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

// A chain of `length` LUTs: its echo and critical-path files run to hundreds of kB, many writes.
std::string chain_netlist(int length) {
  std::string text = ".model chain\n.inputs n0\n.outputs n" + std::to_string(length) + "\n";
  for (int i = 1; i <= length; ++i)
    text += ".names n" + std::to_string(i - 1) + " n" + std::to_string(i) + "\n1 1\n";
  return text + ".end\n";
}

// Runs that share a report directory all write its fixed names: each file found there is whole,
// the file of one of the runs as it writes it alone, never a mixture.
TEST(ReportDir, ConcurrentRunsIntoOneReportDirLeaveWholeFilesOfOneRun) {
  ScratchDir dir;
  const std::vector<std::string> shared_names{"input.echo", "ploxen_critical_path.echo",
                                              "ploxen_critical_length.echo"};
  auto args_of = [](int i, const std::string& report_dir) {
    const std::string run = "d" + std::to_string(i);
    return std::vector<std::string>{run + "/chain.blif", run + ".net", "-report_dir", report_dir};
  };
  std::vector<std::set<std::string>> solo(shared_names.size());
  for (int i = 0; i < kRuns; ++i) {
    fs::create_directory("d" + std::to_string(i));
    write_file("d" + std::to_string(i) + "/chain.blif", chain_netlist(1500 + 200 * i));
    ASSERT_TRUE(exited_with_zero(start_ploxen(args_of(i, "solo" + std::to_string(i)))));
    for (size_t f = 0; f < shared_names.size(); ++f)
      solo[f].insert(read_file("solo" + std::to_string(i) + "/" + shared_names[f]));
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<pid_t> runs;
    for (int i = 0; i < kRuns; ++i)
      runs.push_back(start_ploxen(args_of(i, "shared")));
    for (pid_t pid : runs)
      EXPECT_TRUE(exited_with_zero(pid));
    for (size_t f = 0; f < shared_names.size(); ++f)
      EXPECT_TRUE(solo[f].contains(read_file("shared/" + shared_names[f]))) << shared_names[f];
    for (const auto& entry : fs::recursive_directory_iterator("shared"))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".ploxen-tmp-")) << entry.path();
  }
}

TEST(ReportDir, NamesStayInsideTheDirectoryAndItsDirectoriesAreMade) {
  ScratchDir dir;
  const struct {
    const char* dir;
    const char* name;
    const char* path;
  } cases[] = {
      {"", "outp/x.out", "outp/x.out"}, // without the option every name is as it was
      {"", "../x.out", "../x.out"},
      {"r", "input.echo", "r/input.echo"},
      {"r/", "input.echo", "r/input.echo"},
      {"a/b", "outp/sub/x.out", "a/b/outp/sub/x.out"},
      {"r", "outp//abs/x.out", "r/outp/abs/x.out"},
      {"r", "outp/../../../x.out", "r/x.out"},
      {"r", "", "r/"}, // the prefix for the timing reports
  };
  for (const auto& c : cases) {
    OutputPaths outputs;
    outputs.report_dir = c.dir;
    const std::string path = in_report_dir(outputs, c.name);
    EXPECT_EQ(path, c.path) << c.dir << " + " << c.name;
    if (*c.dir != '\0') {
      EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path())) << path;
    }
  }
  EXPECT_FALSE(fs::exists("outp"));
}

TEST(ReportDir, ADirectoryThatCannotBeMadeIsTheOpenErrorOfItsFirstFile) {
  ScratchDir dir;
  write_file("m.blif", ".model m\n.inputs a\n.outputs b\n.names a b\n1 1\n.end\n");
  write_file("taken", "a file, not a directory\n");
  const RunResult run = run_program({"m.blif", "m.net", "-report_dir", "taken/reports"});
  EXPECT_EQ(run.status, 1);
  const std::string message = "Error opening file taken/reports/input.echo for w access.\n";
  ASSERT_GE(run.out.size(), message.size());
  EXPECT_EQ(run.out.substr(run.out.size() - message.size()), message);
  EXPECT_FALSE(file_exists("input.echo"));
}

} // namespace
} // namespace ploxen::test

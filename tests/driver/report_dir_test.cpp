// -report_dir: runs that share a working directory keep their report files apart. Eight runs at
// once in one directory, each with a report directory of its own, must leave exactly the files
// that each leaves when it runs alone, and nothing in the shared directory itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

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

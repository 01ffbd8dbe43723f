// Helpers shared by the tests: scratch directories, in-process runs, file access.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ploxen::test {

// A fresh directory that is the working directory while the object lives.
class ScratchDir {
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

struct RunResult {
  int status = 0;
  std::string out;
  std::string err;
};

// Runs the program in-process with these arguments (the program name is added in front).
RunResult run_program(const std::vector<std::string>& args);

// Whether a peer tool of the field (berkeley-abc, yosys) is on the PATH; tests that need one skip
// without it.
bool abc_installed();
bool yosys_installed();

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& contents);
bool file_exists(const std::filesystem::path& path);

// Directory of the hand-written fixtures, and of the shared benchmark netlists (the CMake cache
// variable PLOXEN_BENCHMARKS_DIR; ../shared/benchmarks beside the source tree unless set).
std::filesystem::path fixture_dir();
std::filesystem::path benchmarks_dir();

// Why a test reading these files of the benchmark directory cannot run here (the directory or the
// first file that is missing, and how to get them), or an empty text when all are there.
std::string missing_benchmarks(std::initializer_list<std::string> files);

// A parameterised case's name in test listings, made from a text that tells the cases apart:
// its letters and digits, each other run of characters one underscore, at most 64 characters.
std::string case_name(std::string_view text);

} // namespace ploxen::test

// Skips the calling test, saying why, unless the benchmark directory holds all of these files
// (a clone of the repository has no benchmark netlists).
#define SKIP_WITHOUT_BENCHMARKS(...)                                                               \
  if (const std::string why = ::ploxen::test::missing_benchmarks({__VA_ARGS__}); !why.empty())     \
  GTEST_SKIP() << why

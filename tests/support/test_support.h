// Helpers shared by the tests: scratch directories, in-process runs, file access.
#pragma once

#include <filesystem>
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

// Directory of the hand-written fixtures, and of the shared benchmark netlists.
std::filesystem::path fixture_dir();
std::filesystem::path benchmarks_dir();

// A parameterised case's name in test listings, made from a text that tells the cases apart:
// its letters and digits, each other run of characters one underscore, at most 64 characters.
std::string case_name(std::string_view text);

} // namespace ploxen::test

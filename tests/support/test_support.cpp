#include "support/test_support.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "driver/run.h"
#include "support/console.h"

namespace ploxen::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() : previous_(fs::current_path()) {
  // The process id separates test processes running at once, the counter the directories within
  // one.
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() /
          ("ploxen-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // An earlier process with the same id may have left this directory behind.
  fs::remove_all(path_);
  fs::create_directories(path_);
  fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Leave the directory before deleting it; the error_code overloads keep failures from throwing
  // out of the destructor.
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

bool abc_installed() {
  return std::system("command -v berkeley-abc > /dev/null 2>&1") == 0;
}

bool yosys_installed() {
  return std::system("command -v yosys > /dev/null 2>&1") == 0;
}

RunResult run_program(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Console console{out, err};
  std::vector<std::string> argv{"ploxen"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult result;
  result.status = run_ploxen(argv, console);
  result.out = out.str();
  result.err = err.str();
  return result;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  // A file that cannot be opened reads as an empty string.
  contents << in.rdbuf();
  return contents.str();
}

void write_file(const fs::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

bool file_exists(const fs::path& path) {
  return fs::exists(path);
}

fs::path fixture_dir() {
  return fs::path(PLOXEN_SOURCE_DIR) / "tests" / "fixtures";
}
fs::path benchmarks_dir() {
  return fs::path(PLOXEN_BENCHMARKS_DIR);
}

std::string missing_benchmarks(std::initializer_list<std::string> files) {
  const char* how = " (docs/benchmarks.md: how to make them, and -DPLOXEN_BENCHMARKS_DIR=DIR to "
                    "point the tests to them)";
  if (!fs::is_directory(benchmarks_dir()))
    return "no benchmark netlists: " + benchmarks_dir().string() + " is not a directory" + how;
  for (const std::string& file : files)
    if (!fs::exists(benchmarks_dir() / file))
      return "no benchmark netlist " + (benchmarks_dir() / file).string() + how;
  return {};
}

std::string case_name(std::string_view text) {
  constexpr size_t kLongest = 64;
  std::string name;
  for (char c : text) {
    if (name.size() == kLongest)
      break;
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  // Closing punctuation or the length cut can leave an underscore: "f(a, b)" gives f_a_b_, trimmed
  // to f_a_b.
  while (!name.empty() && name.back() == '_')
    name.pop_back();
  return name.empty() ? "empty" : name;
}

} // namespace ploxen::test

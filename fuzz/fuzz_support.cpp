/*
 * Runs the whole program in-process on files supplied by a fuzz target, inside one temporary
 * directory per process. Each run empties that directory, writes the input files, makes it the
 * working directory, calls run_ploxen and changes back before judging the status. An undocumented
 * status aborts, which the fuzzer sees as a crash. Output files stay until the next run clears
 * them, so scratch_file must be called before then. The directory and the working directory are
 * shared by the process, so runs must not overlap.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/run.h"
#include "support/console.h"

namespace ploxen::fuzz {

namespace fs = std::filesystem;

// Here n1 = a AND b and y = n1 OR c, while d = n1 AND NOT b is constantly 0. Nothing reads spare.
const std::string_view kFixedNetlist = ".model fixed\n"
                                       ".inputs a b c clk spare\n"
                                       ".outputs y q\n"
                                       ".names a b n1\n"
                                       "11 1\n"
                                       ".names n1 c y\n"
                                       "1- 1\n"
                                       "-1 1\n"
                                       ".names n1 b d\n"
                                       "10 1\n"
                                       ".latch d q re clk 0\n"
                                       ".end\n";

// Has an entry for each signal of kFixedNetlist; keep the names in step.
const std::string_view kFixedActivity =
    "a 0.5\nb 0.25\nc 0.125\nclk 2.0\nspare 0.5\ny 0.3\nq 0.1\nn1 0.2\nd 0.15\n";

namespace {

// One directory per process under the system's temporary directory, removed at exit.
class ScratchDirectory {
public:
  // Created on first use and reused by later runs. An abort skips the destructor and leaves the
  // directory behind.
  static ScratchDirectory& instance() {
    static ScratchDirectory directory;
    return directory;
  }
  const fs::path& path() const { return path_; }

  // Empties the directory but keeps it, so path() stays valid.
  void reset() {
    for (const auto& entry : fs::directory_iterator(path_))
      fs::remove_all(entry.path());
    fs::create_directory(path_ / "outp");
  }

private:
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "ploxen-fuzz-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so the path is taken only afterwards.
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchDirectory() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  fs::path path_;
};

// Makes the scratch directory the working directory for as long as it lives.
class WorkingDirectoryGuard {
public:
  // The old directory is saved before the change, and is restored even when an exception leaves
  // the scope.
  explicit WorkingDirectoryGuard(const fs::path& path) : previous_(fs::current_path()) {
    fs::current_path(path);
  }
  ~WorkingDirectoryGuard() { fs::current_path(previous_); }

private:
  fs::path previous_;
};

void write_scratch_file(const fs::path& path, std::string_view contents) {
  // Binary mode and an explicit length keep NUL bytes and line ends as the fuzzer made them.
  std::ofstream file(path, std::ios::binary);
  file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

bool is_documented_status(int status) {
  return status == 0 || status == EXIT_ERROR || status == EXIT_ACTIVITY_ERROR;
}

} // namespace

FuzzRun run_in_scratch(const std::vector<ScratchFile>& files,
                       const std::vector<std::string>& args) {
  ScratchDirectory& scratch = ScratchDirectory::instance();
  scratch.reset();
  for (const auto& [name, contents] : files)
    write_scratch_file(scratch.path() / name, contents);

  // The program name takes the first place, as in a real argument list.
  std::vector<std::string> argv{"ploxen"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::ostringstream out, err;
  Console console{out, err};
  FuzzRun run;
  {
    WorkingDirectoryGuard in_scratch(scratch.path());
    try {
      run.status = run_ploxen(argv, console);
    } catch (const RunError& error) {
      run.status = error.status();
    }
  }
  if (!is_documented_status(run.status)) {
    std::fprintf(stderr, "run ended with undocumented status %d\n", run.status);
    std::abort();
  }
  run.out = out.str();
  run.err = err.str();
  return run;
}

// A file the run didn't write reads as an empty string.
std::string scratch_file(const std::string& name) {
  std::ifstream file(ScratchDirectory::instance().path() / name, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

} // namespace ploxen::fuzz

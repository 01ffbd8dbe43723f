// What the fuzz targets share: a private working directory and one whole in-process run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ploxen::fuzz {

// A file to place in the working directory before a run: name and contents.
using ScratchFile = std::pair<std::string, std::string_view>;

struct FuzzRun {
  int status = 0;
  std::string out; // standard output of the run
  std::string err; // standard error of the run
};

// Empties this process's scratch directory (apart from a fresh "outp/"), writes `files` there and
// runs the whole program in it with `args` (the program name is added in front). Every input
// starts from the same directory, so files never pile up; the caller's working directory is
// restored afterwards so that libFuzzer's relative corpus paths keep working. Aborts when the run
// ends with a status the program never uses, or with an exception other than RunError.
FuzzRun run_in_scratch(const std::vector<ScratchFile>& files, const std::vector<std::string>& args);

// Contents of a file that the last run left in the scratch directory (empty if there is none).
std::string scratch_file(const std::string& name);

// The bytes the fuzzer hands over, viewed as text.
inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A LUT size 2..7 from one byte; the digits '2'..'7' stand for themselves, so seeds stay readable.
inline int lut_size_from_byte(uint8_t byte) {
  return 2 + static_cast<uint8_t>(byte - '2') % 6;
}

// A small valid netlist with a packable LUT+FF pair, a clock and an unused input.
extern const std::string_view kFixedNetlist;
// An activity file naming every net of kFixedNetlist.
extern const std::string_view kFixedActivity;

} // namespace ploxen::fuzz

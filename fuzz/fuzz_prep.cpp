// Any bytes as a BLIF file for ploxen-prep, in memory: reading, flattening, folding, collapsing,
// checks and writing. Whatever it accepts must then be read by ploxen, with and without
// clustering (in a temporary directory of its own): an accepted netlist that ploxen rejects is a
// finding. The first byte picks the LUT size; an odd second byte sets -any_latch_type.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "driver/run.h"
#include "prep/blif_reader.h"
#include "prep/prep.h"
#include "support/console.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory for each ploxen run, removed after it (libFuzzer ends without running
// atexit handlers, so nothing may outlive the input that made it).
class ScratchDirectory {
public:
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "fuzz_prep-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      std::abort();
    path_ = pattern;
    fs::create_directories(path_ / "outp");
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

int run_ploxen_on(const std::string& blif, const std::vector<std::string>& options) {
  const ScratchDirectory scratch;
  const fs::path previous = fs::current_path();
  fs::current_path(scratch.path());
  {
    std::ofstream file("in.blif", std::ios::binary);
    file << blif;
  }
  std::vector<std::string> args{"ploxen", "in.blif", "out.net"};
  args.insert(args.end(), options.begin(), options.end());
  std::ostringstream out, err;
  ploxen::Console console{out, err};
  int status = 0;
  try {
    status = ploxen::run_ploxen(args, console);
  } catch (const ploxen::RunError& error) {
    status = error.status();
  }
  fs::current_path(previous);
  if (status != 0)
    std::fprintf(stderr, "ploxen rejected the prepared netlist:\n%s\n%s%s", blif.c_str(),
                 out.str().c_str(), err.str().c_str());
  return status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ploxen::prep;
  if (size < 2)
    return 0;
  PrepParams params;
  params.lut_size = 2 + static_cast<uint8_t>(data[0] - '2') % 6;
  params.any_latch_type = data[1] & 1;
  params.max_flat_items = 20000; // a small file can describe an exponential hierarchy
  std::ostringstream out, err;
  ploxen::Console console{out, err};
  PrepStats stats;
  Design d;
  PrepResult result;
  try {
    read_blif_text(d, std::string(reinterpret_cast<const char*>(data + 2), size - 2), "in.blif",
                   console, stats);
    result = prepare_design(d, params, console, stats);
  } catch (const ploxen::RunError& error) {
    if (error.status() != 1)
      std::abort();
    return 0;
  }
  const std::string k = std::to_string(params.lut_size);
  if (run_ploxen_on(result.blif, {"-lut_size", k, "-no_clustering"}) != 0)
    std::abort();
  if (stats.luts_written + stats.latches_written > 0 &&
      run_ploxen_on(result.blif,
                    {"-lut_size", k, "-cluster_size", "4", "-inputs_per_cluster",
                     std::to_string(2 * params.lut_size + 2), "-timing_driven", "off"}) != 0)
    std::abort();
  return 0;
}

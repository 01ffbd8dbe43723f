// Any bytes as a netlist through a whole timing-driven clustering run with small clusters.
// Four leading bytes choose the settings (below); the run is made twice and must give the same
// bytes both times.
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "fuzz_support.h"

namespace {

// Reads exactly four bytes, so the caller must check the length first. Some flag bits are
// inverted: a zero third byte turns hill climbing, unrelated clustering, power-driven mode and
// global clocks on, but connection-driven mode and early exit off.
std::vector<std::string> options_from_header(const uint8_t* header) {
  const int lut_size = ploxen::fuzz::lut_size_from_byte(header[0]);
  constexpr int cluster_size = 3;
  // Spans lut_size to cluster_size * lut_size inclusive: with lut_size 4 the remainder is 0..8,
  // giving 4..12 inputs.
  const int inputs = lut_size + header[1] % ((cluster_size - 1) * lut_size + 1);
  const uint8_t flags = header[2];
  const uint8_t more = header[3];
  // Two flag bits select among three names, so the value 3 wraps round to "power".
  static const char* const seeds[] = {"power", "timing", "max_inputs"};
  static const char* const recompute[] = {"32000", "1", "2", "5"};

  std::vector<std::string> options;
  auto set = [&options](const char* name, std::string value) {
    options.push_back(name);
    options.push_back(std::move(value));
  };
  auto on_off = [](bool on) { return std::string(on ? "on" : "off"); };
  set("-lut_size", std::to_string(lut_size));
  set("-cluster_size", std::to_string(cluster_size));
  set("-inputs_per_cluster", std::to_string(inputs));
  set("-timing_driven", "on");
  set("-hill_climbing", on_off(!(flags & 0x01)));
  set("-allow_unrelated_clustering", on_off(!(flags & 0x02)));
  set("-connection_driven", on_off(flags & 0x04));
  set("-power_driven", on_off(!(flags & 0x08)));
  set("-cluster_seed", seeds[((flags >> 4) & 3) % 3]);
  set("-global_clocks", on_off(!(flags & 0x40)));
  set("-allow_early_exit", on_off(flags & 0x80));
  set("-clocks_per_cluster", std::to_string(1 + more % cluster_size));
  set("-recompute_timing_after", recompute[(more >> 2) & 3]);
  set("-muxes_to_cluster_output_pins", on_off(more & 0x40));
  return options;
}

// Everything the run writes, in one string.
std::string outputs_of(const ploxen::fuzz::FuzzRun& run) {
  using ploxen::fuzz::scratch_file;
  // A file the run did not leave behind adds an empty string, so early failures can be compared
  // too.
  return std::to_string(run.status) + '\n' + run.out + run.err + scratch_file("out.net") +
         scratch_file("ploxen_critical_path.echo") + scratch_file("ploxen_critical_length.echo") +
         scratch_file("outp/in.out") + scratch_file("outp/in.out1");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ploxen::fuzz;
  constexpr size_t header_size = 4;
  // Exactly four bytes are enough: the netlist is then empty.
  if (size < header_size)
    return 0;
  std::vector<std::string> args{"in.blif", "out.net"};
  std::vector<std::string> options = options_from_header(data);
  args.insert(args.end(), options.begin(), options.end());
  std::vector<ScratchFile> files{{"in.blif", as_text(data + header_size, size - header_size)}};

  // The outputs must be collected before the next run, because run_in_scratch empties the
  // directory that scratch_file reads.
  std::string first = outputs_of(run_in_scratch(files, args));
  std::string second = outputs_of(run_in_scratch(files, args));
  if (first != second) {
    std::fprintf(stderr, "two runs on the same input wrote different bytes\n");
    // Aborting makes libFuzzer record the input as a crash.
    std::abort();
  }
  return 0;
}

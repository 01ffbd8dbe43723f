// Any bytes as a netlist, through the whole run without clustering: reading, echo, packing,
// compression and the unclustered writers. The first byte picks the LUT size.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ploxen::fuzz;
  if (size < 1)
    return 0;
  int lut_size = lut_size_from_byte(data[0]);
  run_in_scratch({{"in.blif", as_text(data + 1, size - 1)}},
                 {"in.blif", "out.net", "-no_clustering", "-lut_size", std::to_string(lut_size),
                  "-function_out", "f.fun"});
  return 0;
}

// Any bytes as the activity file of a small fixed netlist, read and written back without
// clustering.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ploxen::fuzz;
  run_in_scratch({{"in.blif", kFixedNetlist}, {"in.act", as_text(data, size)}},
                 {"in.blif", "out.net", "-no_clustering", "-activity_in", "in.act", "-activity_out",
                  "out.act"});
  return 0;
}

#include "writer_harness.h"

#include <sstream>

#include "netlist/console.h"
#include "support/test_support.h"

namespace ploxen::test {

WriterRun run_writer(Netlist& netlist, const ClusterMap* clusters, const ClusterArchitecture& arch,
                     const std::vector<int>& is_clock, const std::string& file_name) {
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  WriterRun run;
  try {
    output_clustering(netlist, clusters, arch, is_clock, file_name, console);
  } catch (const RunError& e) {
    run.status = e.status();
  }
  if (!file_name.empty())
    run.file = read_file(file_name);
  run.out = out.str();
  run.err = err.str();
  return run;
}

} // namespace ploxen::test

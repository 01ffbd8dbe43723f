// Statistics of the run without clustering: every logic block is a cluster of its own.
#pragma once

#include <vector>

#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

// The figures printed; each histogram counts the blocks with 0, 1, .. K inputs or 0, 1 clocks.
struct UnclusteredStatistics {
  int logic_blocks = 0;
  int min_inputs = 0, max_inputs = 0;
  int min_clocks = 0, max_clocks = 0;
  float average_inputs = 0.0f;
  float average_clocks = 0.0f;
  std::vector<int> inputs_histogram;
  std::vector<int> clocks_histogram;
};

UnclusteredStatistics unclustered_stats(const Netlist& netlist, Console& console);

} // namespace ploxen

// The walk along the latest critical path, from its end back to a source, always through the
// input connection of highest forward criticality. Private to this folder.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "netlist/netlist.h"
#include "timing/timing_analysis.h"
#include "timing/timing_graph.h"

namespace ploxen {

class CriticalPathWalk {
public:
  explicit CriticalPathWalk(int num_blocks);

  // The analysis gives the latest values, the graph the timing inputs.
  CriticalPath walk(const TimingAnalysis& engine, const TimingGraph& graph, int critical_path_end,
                    std::span<const int> cluster_of_block);

private:
  // The input of strictly highest forward criticality above zero; the first of equal maxima
  // wins. Returns its driver (OPEN when no input qualifies), with the net and its criticality.
  static int choose_path_input(const TimingAnalysis& engine, const TimingGraph& graph, int block,
                               int& net, float& criticality);
  void clear_marks();

  // The blocks visited so far, so that a loop ends the walk.
  std::vector<uint8_t> on_path_;
  std::vector<int> path_blocks_;
};

} // namespace ploxen

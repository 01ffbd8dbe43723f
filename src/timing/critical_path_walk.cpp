#include "timing/critical_path_walk.h"
#include "netlist/cluster_map.h"

namespace ploxen {

CriticalPathWalk::CriticalPathWalk(int num_blocks) : on_path_(num_blocks, 0) {
  path_blocks_.reserve(num_blocks);
}

CriticalPath CriticalPathWalk::walk(const TimingAnalysis& engine, const TimingGraph& graph,
                                    int critical_path_end, std::span<const int> cluster_of_block) {
  const Netlist& netlist = graph.netlist;
  CriticalPath path;
  int b = critical_path_end;
  const bool walkable = b >= 0 && b < netlist.num_blocks();
  if (walkable && cluster_of_block[b] != PAD_CLUSTER)
    path.clusters = 1;
  for (bool first = true; walkable; first = false) {
    on_path_[b] = 1;
    path_blocks_.push_back(b);
    path.steps.push_back({b, engine.arrival_time(b), cluster_of_block[b]});
    if (cluster_of_block[b] == UNCLUSTERED)
      path.fully_clustered = false;
    if (cluster_of_block[b] != PAD_CLUSTER)
      ++path.clusterable_blocks;
    // The end block is walked through even when it is a flip-flop.
    if (!first && engine.is_source(b))
      break;

    int net = OPEN;
    float criticality = 0.0f;
    const int u = choose_path_input(engine, graph, b, net, criticality);
    // No qualifying input (a degenerate analysis), or a combinational loop back onto the path:
    // the walk ends here as it does at a source. A source met again is the path's true start.
    if (u == OPEN)
      break;
    if (on_path_[u] && !engine.is_source(u))
      break;

    if (cluster_of_block[u] == UNCLUSTERED) {
      ++path.clusters;
      ++path.external_nets;
    } else if (cluster_of_block[u] != cluster_of_block[b]) {
      ++path.external_nets;
      if (cluster_of_block[u] != PAD_CLUSTER)
        ++path.clusters;
    }
    path.steps.back().net_in = net;
    path.steps.back().criticality = criticality;
    b = u;
  }
  clear_marks();
  return path;
}

int CriticalPathWalk::choose_path_input(const TimingAnalysis& engine, const TimingGraph& graph,
                                        int b, int& net, float& criticality) {
  const Netlist& netlist = graph.netlist;
  const Block& block = netlist.blocks[b];
  int first, last;
  graph.timing_input_positions(block, first, last);
  float best = 0.0f;
  int chosen = OPEN;
  for (int k = first; k <= last; ++k) {
    const int x = block.nets[k];
    if (x == OPEN)
      continue;
    const int q = engine.get_net_pin_number(b, k);
    if (q < 0)
      continue;
    const float c = engine.get_net_pin_forward_criticality(x, q);
    if (c > best) {
      best = c;
      chosen = x;
    }
  }
  if (chosen == OPEN)
    return OPEN;
  net = chosen;
  criticality = best;
  return netlist.driver(chosen);
}

void CriticalPathWalk::clear_marks() {
  for (int b : path_blocks_)
    on_path_[b] = 0;
  path_blocks_.clear();
}

} // namespace ploxen

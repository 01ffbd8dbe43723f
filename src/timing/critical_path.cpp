// The walk along the latest critical path from its end back to a source, always through the
// input connection of highest forward criticality.
#include "timing/timing_engine.h"

namespace ploxen {

CriticalPath TimingEngine::critical_path(int critical_path_end,
                                         std::span<const int> cluster_of_block) {
  CriticalPath path;
  int b = critical_path_end;
  const bool walkable = b >= 0 && b < netlist_.num_blocks();
  if (walkable && cluster_of_block[b] != PAD_CLUSTER)
    path.clusters = 1;
  for (bool first = true; walkable; first = false) {
    block_is_on_path_[b] = 1;
    path_blocks_.push_back(b);
    path.steps.push_back({b, arrival_time(b), cluster_of_block[b]});
    if (cluster_of_block[b] == UNCLUSTERED)
      path.fully_clustered = false;
    if (cluster_of_block[b] != PAD_CLUSTER)
      ++path.clusterable_blocks;
    // The end block is walked through even when it is a flip-flop.
    if (!first && block_is_in_initial_source_q_[b])
      break;

    int net = OPEN;
    float criticality = 0.0f;
    const int u = choose_path_input(b, net, criticality);
    // No qualifying input (a degenerate analysis), or a combinational loop back onto the path:
    // the walk ends here as it does at a source. A source met again is the path's true start.
    if (u == OPEN)
      break;
    if (block_is_on_path_[u] && !block_is_in_initial_source_q_[u])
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
  clear_path_marks();
  return path;
}

// The input of strictly highest forward criticality above zero; the first of equal maxima wins.
// Returns its driver (OPEN when no input qualifies), with the net and its criticality.
int TimingEngine::choose_path_input(int b, int& net, float& criticality) const {
  const Block& block = netlist_.blocks[b];
  int first, last;
  timing_input_positions(block, first, last);
  float best = 0.0f;
  int chosen = OPEN;
  for (int k = first; k <= last; ++k) {
    const int x = block.nets[k];
    if (x == OPEN)
      continue;
    const int q = get_net_pin_number(b, k);
    if (q < 0)
      continue;
    const float c = get_net_pin_forward_criticality(x, q);
    if (c > best) {
      best = c;
      chosen = x;
    }
  }
  if (chosen == OPEN)
    return OPEN;
  net = chosen;
  criticality = best;
  return netlist_.driver(chosen);
}

void TimingEngine::clear_path_marks() {
  for (int b : path_blocks_)
    block_is_on_path_[b] = 0;
  path_blocks_.clear();
}

} // namespace ploxen

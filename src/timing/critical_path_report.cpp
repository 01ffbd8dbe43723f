// The critical-path report: the latest critical path walked from its end back to a source,
// always through the input connection of highest forward criticality.
#include "timing/timing_analysis.h"

namespace ploxen {

int TimingAnalysis::report_critical_path(const TimingDelays& delays, int critical_path_end,
                                         int cluster_size, bool report,
                                         std::span<const int> cluster_of_block) {
  OutputFile& file = reports_.critical_path;
  if (report) {
    file.write("Using the following values, the most critical path is determined\n");
    file.printf("block_delay=             %5.2f\n", static_cast<double>(delays.block_delay));
    file.printf("inter_cluster_net_delay= %5.2f\n",
                static_cast<double>(delays.inter_cluster_net_delay));
    file.printf("intra_cluter_net_delay=  %5.2f\n\n",
                static_cast<double>(delays.intra_cluster_net_delay));
    file.write("Critical path is reported from output to input\n\n");
  }

  int clusters = 0, clusterable_blocks = 0, blocks = 0, external_nets = 0, result = 1;
  int b = critical_path_end;
  const bool walkable = b >= 0 && b < netlist_.num_blocks();
  if (walkable && cluster_of_block[b] != PAD_CLUSTER)
    clusters = 1;
  for (bool first = true; walkable; first = false) {
    const Block& block = netlist_.blocks[b];
    block_is_on_path_[b] = 1;
    path_blocks_.push_back(b);
    if (report) {
      file.printf("Block #%5d \tName:%14s \tArrival Time=%7.2f \tCluster=%5d\n", b,
                  block.name.c_str(), static_cast<double>(arrival_time(b)), cluster_of_block[b]);
    }
    if (cluster_of_block[b] == UNCLUSTERED)
      result = 0;
    ++blocks;
    if (cluster_of_block[b] != PAD_CLUSTER)
      ++clusterable_blocks;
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
      ++clusters;
      ++external_nets;
    } else if (cluster_of_block[u] != cluster_of_block[b]) {
      ++external_nets;
      if (cluster_of_block[u] != PAD_CLUSTER)
        ++clusters;
    }
    if (report) {
      file.printf("Net   #%5d \tName:%14s \tCriticality =%9.5f\n", net,
                  netlist_.nets[net].name.c_str(), static_cast<double>(criticality));
    }
    b = u;
  }
  clear_path_marks();

  if (report) {
    file.printf("\n\n%d clusterable blocks packed into %d Clusters of size %d\n",
                clusterable_blocks, clusters, cluster_size);
    file.printf("Total Number of Blocks on Crit Path= %d\n", blocks);
    file.printf("Number of external nets on Crit Path=%d\n", external_nets);
    file.write("\n\n");
  }
  return result;
}

// The input of strictly highest forward criticality above zero; the first of equal maxima wins.
// Returns its driver (OPEN when no input qualifies), with the net and its criticality.
int TimingAnalysis::choose_path_input(int b, int& net, float& criticality) const {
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

void TimingAnalysis::clear_path_marks() {
  for (int b : path_blocks_)
    block_is_on_path_[b] = 0;
  path_blocks_.clear();
}

} // namespace ploxen

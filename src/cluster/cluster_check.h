// The finished clustering: the per-cluster member lists, and the independent recount of every
// cluster's inputs and clocks that guards the limits before anything is written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "netlist/architecture.h"
#include "netlist/cluster_map.h"
#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

struct InputsAndClocks {
  int inputs = 0;
  int clocks = 0;
};

// Distinct input nets (not driven inside) and distinct clock nets of a set of blocks, counted
// pin by pin as add_to_cluster counts them. `pins_in_cluster` and `output_in_cluster` (one entry
// per net) must be all 0; they are all 0 again afterwards.
InputsAndClocks count_inputs_and_clocks(const Netlist& netlist, std::span<const int> members,
                                        const ClockNets& is_clock,
                                        std::vector<int>& pins_in_cluster,
                                        std::vector<uint8_t>& output_in_cluster);

// The members of each cluster in increasing block index. Ends the run if a logic block lies
// outside the clusters, a cluster holds more than `cluster_size` blocks or a pad is clustered.
ClusterMap build_cluster_map(const Netlist& netlist, std::span<const int> cluster_of_block,
                             int num_clusters, int cluster_size, Console& console);

struct Range {
  int min;
  int max;
  void add(int value) {
    min = std::min(min, value);
    max = std::max(max, value);
  }
};

// Blocks, used inputs and used clocks per cluster, as the recount found them. Each histogram
// counts the clusters with 0, 1, .. up to the limit (N, I or Q) blocks, inputs or clocks.
struct ClusterStatistics {
  int num_clusters = 0;
  Range blocks;
  Range inputs;
  Range clocks;
  long long input_sum = 0;
  long long clock_sum = 0;
  std::vector<int> blocks_histogram;
  std::vector<int> inputs_histogram;
  std::vector<int> clocks_histogram;
};

// The averages the statistics print: a sum over the clusters divided by their number, both
// taken in single precision and divided in double.
double cluster_average(long long sum, int count);

// Ends the run if a cluster is empty or over its input or clock limit; otherwise returns the
// clustering statistics. Counts on arrays of its own, independent of the clustering's counts.
ClusterStatistics check_clustering(const Netlist& netlist, const ClusterMap& clusters,
                                   const ArchitectureParams& arch, const ClockNets& is_clock,
                                   Console& console);

// "Completed clustering consistency check successfully." and the statistics, on standard output.
void print_cluster_statistics(const Netlist& netlist, const ClusterStatistics& stats,
                              Console& console);

} // namespace ploxen

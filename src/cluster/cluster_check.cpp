/*
 * Turns the block-to-cluster assignment into member lists, then recounts the inputs and clocks of
 * each cluster from the netlist and ends the run when a limit is exceeded. build_cluster_map comes
 * first, because check_clustering reads its occupancies and member lists. The recount uses two
 * per-net arrays for all clusters in turn; each count clears just the nets its own members touch,
 * so the cost follows the pins and not clusters times nets. Statistics are gathered during the
 * same pass and printed separately.
 */
#include "cluster/cluster_check.h"

#include <algorithm>

#include "cluster/cluster_state.h"

namespace ploxen {

namespace {

// Must be given the same members that were counted. A net left nonzero would look already present
// to the next cluster and lower its input count.
void clear_counts(const Netlist& netlist, std::span<const int> members, int lut_size,
                  std::vector<int>& pins_in_cluster, std::vector<uint8_t>& output_in_cluster) {
  for (int member : members) {
    const Block& block = netlist.blocks[member];
    if (block.nets[0] != OPEN) {
      pins_in_cluster[block.nets[0]] = 0;
      output_in_cluster[block.nets[0]] = 0;
    }
    for (int i = 1; i <= lut_size + 1; ++i) {
      if (block.nets[i] != OPEN)
        pins_in_cluster[block.nets[i]] = 0;
    }
  }
}

// The clusters' members lie scattered over the block array and their nets over the count
// arrays. A member's record is loaded one cluster ahead, so that the counts its nets lead to
// can be loaded for all of a cluster's members at once before the counting reads them.
void prefetch_members(const Netlist& netlist, std::span<const int> members) {
  for (int member : members)
    __builtin_prefetch(netlist.blocks[member].nets.data());
}

// Reads the members' net lists to find the addresses, so it pays off only after prefetch_members
// has had time to load them. Prefetching changes no values; the order matters for speed alone.
void prefetch_counts(const Netlist& netlist, std::span<const int> members,
                     const std::vector<int>& pins_in_cluster,
                     const std::vector<uint8_t>& output_in_cluster) {
  for (int member : members) {
    const Block& block = netlist.blocks[member];
    if (block.nets[0] != OPEN)
      __builtin_prefetch(&output_in_cluster[block.nets[0]]);
    for (int i = 0; i <= netlist.lut_size + 1; ++i) {
      if (block.nets[i] != OPEN)
        __builtin_prefetch(&pins_in_cluster[block.nets[i]]);
    }
  }
}

} // namespace

InputsAndClocks count_inputs_and_clocks(const Netlist& netlist, std::span<const int> members,
                                        const ClockNets& is_clock,
                                        std::vector<int>& pins_in_cluster,
                                        std::vector<uint8_t>& output_in_cluster) {
  const int lut_size = netlist.lut_size;
  InputsAndClocks used;
  for (int member : members) {
    const Block& block = netlist.blocks[member];
    int out = block.nets[0];
    if (out != OPEN) {
      // Earlier members counted this net as an input, which is taken back now that it is driven
      // inside: if one member reads a net and a later one drives it, inputs goes to 1 and back to
      // 0. On a clock net the earlier pins may be clock pins, which added no input.
      if (pins_in_cluster[out] > 0 && is_clock[out] == 0)
        --used.inputs;
      // The output is counted before the block's inputs, so an input fed by the block itself, or
      // by an earlier member, finds a nonzero count and adds nothing.
      ++pins_in_cluster[out];
      output_in_cluster[out] = 1;
    }
    for (int i = 1; i <= lut_size; ++i) {
      int net = block.nets[i];
      if (net == OPEN)
        continue;
      // Just the first pin on a net adds an input, so two members reading the same net use one.
      if (pins_in_cluster[net] == 0)
        ++used.inputs;
      ++pins_in_cluster[net];
    }
    int clock = netlist.clock_net(block);
    if (clock != OPEN) {
      // The test needs the count without this block's own clock pin, so the increment comes after
      // it; add_to_cluster has already counted the pin and subtracts 1 instead.
      if (clock_is_new_to_cluster(pins_in_cluster[clock], output_in_cluster[clock] == 1))
        ++used.clocks;
      ++pins_in_cluster[clock];
    }
  }
  // Restores the all-zero arrays that the next call requires.
  clear_counts(netlist, members, lut_size, pins_in_cluster, output_in_cluster);
  return used;
}

ClusterMap build_cluster_map(const Netlist& netlist, std::span<const int> cluster_of_block,
                             int num_clusters, int cluster_size, Console& console) {
  ClusterMap clusters;
  clusters.num_clusters = num_clusters;
  clusters.cluster_size = cluster_size;
  // Each cluster owns cluster_size consecutive slots, the unfilled ones staying OPEN. The cast
  // makes the product a size_t, so it cannot overflow int.
  clusters.contents.assign(static_cast<size_t>(num_clusters) * cluster_size, OPEN);
  clusters.occupancy.assign(num_clusters, 0);
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    int c = cluster_of_block[b];
    if (!is_logic_block(netlist.blocks[b].type)) {
      // A pad must carry exactly PAD_CLUSTER and takes no slot.
      if (c != PAD_CLUSTER) {
        fail(console.out, strprintf("Error in alloc_and_load_cluster_info:  block %d is a pad "
                                    "but has\nbeen assigned to cluster %d.\n",
                                    b, c));
      }
      continue;
    }
    if (c < 0 || c > num_clusters - 1) {
      fail(console.out, strprintf("Error in alloc_and_load_cluster_info:  cluster number (%d) "
                                  "for block\n%d is out of range.\n",
                                  c, b));
    }
    int& occupancy = clusters.occupancy[c];
    ++occupancy;
    // Checked before the store below, since one block too many would land in the first slot of the
    // next cluster.
    if (occupancy > cluster_size) {
      fail(console.out, strprintf("Error in alloc_and_load_cluster_info:  cluster %d contains "
                                  "more than\n%d blocks.\n",
                                  c, cluster_size));
    }
    // With cluster_size 4, the third block of cluster 2 goes to slot 2 * 4 + 3 - 1 = 10.
    clusters.contents[static_cast<size_t>(c) * cluster_size + occupancy - 1] = b;
  }
  return clusters;
}

ClusterStatistics check_clustering(const Netlist& netlist, const ClusterMap& clusters,
                                   const ArchitectureParams& arch, const ClockNets& is_clock,
                                   Console& console) {
  std::vector<int> num_pins_of_net_in_cluster(netlist.num_nets(), 0);
  std::vector<uint8_t> net_output_in_cluster(netlist.num_nets(), 0);
  ClusterStatistics stats;
  stats.num_clusters = clusters.num_clusters;
  // The minimum starts one above the limit and the maximum at -1, so the first count within the
  // limit replaces both. With no clusters these starting values remain.
  stats.blocks = {arch.cluster_size + 1, -1};
  stats.inputs = {arch.inputs_per_cluster + 1, -1};
  stats.clocks = {arch.clocks_per_cluster + 1, -1};
  stats.blocks_histogram.assign(static_cast<size_t>(arch.cluster_size) + 1, 0);
  stats.inputs_histogram.assign(static_cast<size_t>(arch.inputs_per_cluster) + 1, 0);
  stats.clocks_histogram.assign(static_cast<size_t>(arch.clocks_per_cluster) + 1, 0);
  // An empty cluster yields an empty span, so looking ahead is harmless; the loop reports the
  // cluster when it gets there.
  auto members_if_any = [&](int c) {
    return clusters.occupancy[c] > 0 ? clusters.members(c) : std::span<const int>();
  };
  if (clusters.num_clusters > 0)
    prefetch_members(netlist, members_if_any(0));
  for (int c = 0; c < clusters.num_clusters; ++c) {
    // The records of cluster c + 1 load while cluster c is being counted; cluster 0 has no
    // predecessor and is prefetched before the loop.
    if (c + 1 < clusters.num_clusters)
      prefetch_members(netlist, members_if_any(c + 1));
    int occupancy = clusters.occupancy[c];
    if (occupancy <= 0) {
      fail(console.out, strprintf("Error:  cluster %d contains %d logic blocks.\n", c, occupancy));
    }
    prefetch_counts(netlist, clusters.members(c), num_pins_of_net_in_cluster,
                    net_output_in_cluster);
    InputsAndClocks used = count_inputs_and_clocks(
        netlist, clusters.members(c), is_clock, num_pins_of_net_in_cluster, net_output_in_cluster);
    if (used.inputs > arch.inputs_per_cluster) {
      fail(console.out,
           strprintf("Error in check_clustering:  cluster %d uses %d inputs.\n", c, used.inputs));
    }
    if (used.clocks > arch.clocks_per_cluster) {
      fail(console.out,
           strprintf("Error in check_clustering:  cluster %d uses %d clocks.\n", c, used.clocks));
    }
    stats.inputs.add(used.inputs);
    stats.input_sum += used.inputs;
    stats.clocks.add(used.clocks);
    stats.clock_sum += used.clocks;
    stats.blocks.add(occupancy);
    // The two limit checks above keep the input and clock counts inside their histograms. The
    // block histogram relies on occupancy being at most arch.cluster_size, which build_cluster_map
    // enforces for the size it was given.
    ++stats.inputs_histogram[used.inputs];
    ++stats.clocks_histogram[used.clocks];
    ++stats.blocks_histogram[occupancy];
  }
  return stats;
}

double cluster_average(long long sum, int count) {
  // A float holds 24 significant bits, so larger sums can be rounded before the division: 16777217
  // becomes 16777216.
  return static_cast<double>(static_cast<float>(sum)) /
         static_cast<double>(static_cast<float>(count));
}

// To be called only once check_clustering has returned, because the success line is printed
// without any test.
void print_cluster_statistics(const Netlist& netlist, const ClusterStatistics& stats,
                              Console& console) {
  const int num_clusters = stats.num_clusters;
  // Logic blocks are what remains after the pads: 100 blocks with 10 input and 5 output pads leave
  // 85.
  int num_logic_blocks = netlist.num_blocks() - netlist.num_p_inputs - netlist.num_p_outputs;
  print(console.out, "Completed clustering consistency check successfully.\n\n");
  print(console.out, "Clustering Statistics:\n\n");
  print(console.out, "%d Logic Blocks packed into %d Clusters.\n", num_logic_blocks, num_clusters);
  print(console.out, "\n\t\t\tAverage\t\tMin\tMax\n");
  print(console.out, "Logic Blocks / Cluster\t%f\t%d\t%d\n",
        cluster_average(num_logic_blocks, num_clusters), stats.blocks.min, stats.blocks.max);
  print(console.out, "Used Inputs / Cluster\t%f\t%d\t%d\n",
        cluster_average(stats.input_sum, num_clusters), stats.inputs.min, stats.inputs.max);
  print(console.out, "Used Clocks / Cluster\t%f\t%d\t%d\n",
        cluster_average(stats.clock_sum, num_clusters), stats.clocks.min, stats.clocks.max);
  print(console.out, "\n");
}

} // namespace ploxen

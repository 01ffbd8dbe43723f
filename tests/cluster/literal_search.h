// The candidate searches and the gain recomputation exactly as the clustering rules state them:
// linked lists of unclustered blocks unlinked as searches meet clustered ones, full rescans of
// the attracted blocks, `gain` recomputed for every attracted block after every addition. Slow,
// and the reference the indexed searches are held against.
#pragma once

#include <vector>

#include "cluster/candidate_search.h"
#include "netlist/netlist.h"

namespace ploxen::test {

class LiteralCandidateSearch final : public CandidateSearch {
public:
  LiteralCandidateSearch(const Netlist& netlist, const ClockNets& is_clock)
      : netlist_(netlist), is_clock_(is_clock) {}

  // Keeps no index, so it needs none of the notifications; every net is walked in full (no net
  // is entered lazily) and `gain` recomputed for every marked block, as the rules state it.
  void start(const ClusterState& state) override;
  std::span<const int> gains_to_recompute(const ClusterState& state) override;

  int get_highest_gain_block(const ClusterState& state, int inputs_left, int clocks_left) override;
  int get_highest_hillgain_block(const ClusterState& state, int clocks_left) override;
  int get_block_by_num_ext_inputs(const ClusterState& state, int ext_inputs, int clocks_left,
                                  bool keep_lists) override;
  int get_highest_density_unclustered_block(const ClusterState& state, int inputs_left,
                                            int clocks_left) override;

  // Blocks still linked in list `ext_inputs`, from its head.
  std::vector<int> list_contents(int ext_inputs) const;

private:
  // The scan both searches share: by `gain` under both limits, or by `hillgain` under the clock
  // limit alone.
  int highest_by_scan(const ClusterState& state, int inputs_left, int clocks_left, bool by_gain);
  struct Node {
    int block_index;
    Node* next;
  };
  struct Head {
    Node* next = nullptr;
  };

  const Netlist& netlist_;
  const ClockNets& is_clock_;
  int lut_size_ = 0;
  std::vector<Head> unclustered_list_head_;
  std::vector<Node> memory_pool_;
};

} // namespace ploxen::test

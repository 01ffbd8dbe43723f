#include "literal_search.h"

#include <algorithm>

#include "cluster/density_index.h"
#include "cluster/feasibility.h"

namespace ploxen::test {

void LiteralCandidateSearch::start(const ClusterState& state) {
  lut_size_ = state.lut_size();
  unclustered_list_head_.assign(lut_size_ + 1, Head{});
  // The pool gets its full size before any node is linked, because the lists hold raw pointers
  // into it and a later resize could leave them dangling.
  memory_pool_.assign(state.num_blocks() - state.first_clusterable_block(), Node{OPEN, nullptr});
  for (int b = state.first_clusterable_block(); b < state.num_blocks(); ++b) {
    Node& node = memory_pool_[b - state.first_clusterable_block()];
    Head& head = unclustered_list_head_[state.num_ext_inputs(b)];
    node.block_index = b;
    // Nodes go in at the head, so a list runs from the highest block number down: 5, 6 and 7 are
    // read as 7, 6, 5.
    node.next = head.next;
    head.next = &node;
  }
}

std::span<const int> LiteralCandidateSearch::gains_to_recompute(const ClusterState& state) {
  return state.marked_blocks();
}

int LiteralCandidateSearch::get_highest_gain_block(const ClusterState& state, int inputs_left,
                                                   int clocks_left) {
  return highest_by_scan(state, inputs_left, clocks_left, true);
}

int LiteralCandidateSearch::get_highest_hillgain_block(const ClusterState& state, int clocks_left) {
  return highest_by_scan(state, 0, clocks_left, false);
}

int LiteralCandidateSearch::highest_by_scan(const ClusterState& state, int inputs_left,
                                            int clocks_left, bool use_gain) {
  std::vector<int> scan;
  // The choice of scan also settles ties: the comparison below is strict, so the first of equal
  // blocks wins, in block order here and in the order of the marked list otherwise.
  if (state.num_marked_blocks() >= state.num_blocks() / 2) {
    for (int b = state.first_clusterable_block(); b < state.num_blocks(); ++b)
      scan.push_back(b);
  } else if (state.num_marked_blocks() == 0) {
    return OPEN;
  } else {
    scan.assign(state.marked_blocks().begin(), state.marked_blocks().end());
  }
  float best_gain = -9999.0f;
  int best_hillgain = -9999;
  int best = OPEN;
  for (int b : scan) {
    if (state.cluster_of_block(b) != OPEN)
      continue;
    bool better = use_gain ? state.gain(b) > best_gain : state.hillgain(b) > best_hillgain;
    if (!better)
      continue;
    // A block that does not fit leaves the best value as it was, so a weaker block later in the
    // scan can still win.
    const bool fits =
        use_gain
            ? inputs_and_clocks_feasible(netlist_, state, b, inputs_left, clocks_left, is_clock_)
            : clocks_feasible(netlist_, state, b, inputs_left, clocks_left, is_clock_);
    if (!fits)
      continue;
    best = b;
    if (use_gain) {
      best_gain = state.gain(b);
    } else {
      best_hillgain = state.hillgain(b);
    }
  }
  return best;
}

int LiteralCandidateSearch::get_block_by_num_ext_inputs(const ClusterState& state, int ext_inputs,
                                                        int clocks_left, bool keep_lists) {
  Node** link = &unclustered_list_head_[ext_inputs].next;
  while (*link != nullptr) {
    Node* node = *link;
    int b = node->block_index;
    if (state.cluster_of_block(b) != OPEN) {
      // Hill climbing asks to keep the lists because it may take blocks back out of the cluster,
      // and an unlinked block would not be found here again.
      if (!keep_lists) {
        *link = node->next;
      } else {
        link = &node->next;
      }
      continue;
    }
    if (clocks_feasible(netlist_, state, b, 0, clocks_left, is_clock_))
      return b;
    link = &node->next;
  }
  return OPEN;
}

int LiteralCandidateSearch::get_highest_density_unclustered_block(const ClusterState& state,
                                                                  int inputs_left,
                                                                  int clocks_left) {
  for (int e = std::min(inputs_left, lut_size_); e >= 0; --e) {
    int best = OPEN;
    float best_score = 0.0f;
    Node** link = &unclustered_list_head_[e].next;
    while (*link != nullptr) {
      Node* node = *link;
      int b = node->block_index;
      if (state.cluster_of_block(b) != OPEN) {
        *link = node->next;
        continue;
      }
      link = &node->next;
      if (!clocks_feasible(netlist_, state, b, 0, clocks_left, is_clock_))
        continue;
      float score = density_score(netlist_, state, b);
      if (score >= best_score) {
        best = b;
        best_score = score;
      }
    }
    if (best != OPEN)
      return best;
  }
  return OPEN;
}

std::vector<int> LiteralCandidateSearch::list_contents(int ext_inputs) const {
  std::vector<int> blocks;
  for (Node* node = unclustered_list_head_[ext_inputs].next; node; node = node->next) {
    blocks.push_back(node->block_index);
  }
  return blocks;
}

} // namespace ploxen::test

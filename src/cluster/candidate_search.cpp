/*
 * Picks the next block for a growing cluster through the search interface: first by gain and then,
 * if unrelated blocks are allowed, by the number of external inputs.
 */
#include "cluster/candidate_search.h"

#include <algorithm>

namespace ploxen {

int get_free_block_with_most_ext_inputs(CandidateSearch& search, const ClusterState& state,
                                        int inputs_left, int clocks_left) {
  // A block with at most `inputs_left` external inputs always fits by inputs.
  for (int e = std::min(inputs_left, state.lut_size()); e >= 0; --e) {
    // With 3 inputs left and lut_size 4 this asks for 3, 2, 1 and 0 in turn. Negative
    // `inputs_left` skips the loop and yields OPEN.
    int block = search.get_block_by_num_ext_inputs(state, e, clocks_left, false);
    if (block != OPEN)
      return block;
  }
  return OPEN;
}

int get_lut_for_cluster(CandidateSearch& search, const ClusterState& state, int inputs_left,
                        int clocks_left, int cluster_size, int blocks_in_cluster,
                        bool allow_unrelated_clustering) {
  // Tested first, so a full cluster ends without a search.
  if (blocks_in_cluster == cluster_size)
    return OPEN;
  int block = search.get_highest_gain_block(state, inputs_left, clocks_left);
  if (block == OPEN && allow_unrelated_clustering) {
    block = get_free_block_with_most_ext_inputs(search, state, inputs_left, clocks_left);
  }
  return block;
}

} // namespace ploxen

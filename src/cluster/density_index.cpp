#include "cluster/density_index.h"

namespace ploxen {

// The score is a single-precision value, so every step of the sum is rounded to float.
float density_score(const Netlist& netlist, int block) {
  const int lut_size = netlist.lut_size;
  const Block& b = netlist.blocks[block];
  float score = 0.0f;
  for (int i = 0; i <= lut_size; ++i) {
    if (b.nets[i] == OPEN)
      continue;
    const Net& net = netlist.nets[b.nets[i]];
    if (net.num_pins <= 3 && net.clusters_spanned == 0) {
      score = static_cast<float>(static_cast<double>(score) + 3.0 * net.density);
    } else {
      score = static_cast<float>(static_cast<double>(score) + net.density);
    }
  }
  return score;
}

void DensityIndex::rank(const Netlist& netlist, const ClusterState& state, int block,
                        bool ordered) {
  uint32_t stamp = ++stamp_[block];
  float score = density_score(netlist, block);
  // The scan starts from a best score of 0 and takes only scores at least that high.
  if (!(score >= 0.0f))
    return;
  RankedEntry<float> entry{score, block, block, stamp};
  RankedHeap<float>& heap = heaps_[state.num_ext_inputs(block)];
  if (ordered) {
    heap.push(entry);
  } else {
    heap.append(entry);
  }
}

void DensityIndex::build(const Netlist& netlist, const ClusterState& state) {
  heaps_.assign(state.lut_size() + 1, {});
  stamp_.assign(netlist.num_blocks(), 0);
  for (int b = state.first_clusterable_block(); b < netlist.num_blocks(); ++b) {
    if (state.is_unclustered(b))
      rank(netlist, state, b, false);
  }
  for (auto& heap : heaps_)
    heap.heapify();
}

void DensityIndex::net_entered_first_cluster(const Netlist& netlist, const ClusterState& state,
                                             int net) {
  if (netlist.nets[net].num_pins > 3)
    return;
  // Clustered blocks too: one that hill climbing holds now may be given back.
  for (int block : netlist.pins(net)) {
    if (is_logic_block(netlist.blocks[block].type))
      rank(netlist, state, block, true);
  }
}

int DensityIndex::best(const ClusterState& state, int ext_inputs) {
  auto live = [&](const RankedEntry<float>& entry) {
    return entry.stamp == stamp_[entry.block] && state.is_unclustered(entry.block);
  };
  const RankedEntry<float>* top = heaps_[ext_inputs].top_valid(live);
  return top == nullptr ? OPEN : top->block;
}

} // namespace ploxen

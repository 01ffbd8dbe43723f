#include "cluster/density_index.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace ploxen {

namespace {

// A zero score of either sign ranks as +0, the two being equal to the comparisons.
uint32_t score_bits(float score) {
  if (!(score >= 0.0f))
    return 0xFFFFFFFFu;
  return score == 0.0f ? 0u : std::bit_cast<uint32_t>(score);
}

uint64_t key_of(uint32_t bits, int block) {
  return (static_cast<uint64_t>(bits) << 32) | ~static_cast<uint32_t>(block);
}

int block_of(uint64_t key) {
  return static_cast<int>(~static_cast<uint32_t>(key));
}

} // namespace

// The score is a single-precision value, so every step of the sum is rounded to float.
float density_score(const Netlist& netlist, const ClusterState& state, int block) {
  const int lut_size = netlist.lut_size;
  const Block& b = netlist.blocks[block];
  float score = 0.0f;
  for (int i = 0; i <= lut_size; ++i) {
    if (b.nets[i] == OPEN)
      continue;
    const Net& net = netlist.nets[b.nets[i]];
    if (net.num_pins <= 3 && state.clusters_spanned(b.nets[i]) == 0) {
      score = static_cast<float>(static_cast<double>(score) + 3.0 * net.density);
    } else {
      score = static_cast<float>(static_cast<double>(score) + net.density);
    }
  }
  return score;
}

void DensityIndex::build(const Netlist& netlist, const ClusterState& state) {
  buckets_.assign(state.lut_size() + 1, {});
  score_bits_.assign(netlist.num_blocks(), NO_SCORE);
  for (int b = state.first_clusterable_block(); b < netlist.num_blocks(); ++b) {
    if (!state.is_unclustered(b))
      continue;
    // The scan starts from a best score of 0 and takes only scores at least that high.
    uint32_t bits = score_bits(density_score(netlist, state, b));
    score_bits_[b] = bits;
    if (bits != NO_SCORE)
      buckets_[state.num_ext_inputs(b)].ranked.push_back(key_of(bits, b));
  }
  // Equal scores come in block order, best first already; without activity all are equal.
  for (Bucket& bucket : buckets_) {
    if (!std::is_sorted(bucket.ranked.begin(), bucket.ranked.end(), std::greater<Key>()))
      std::sort(bucket.ranked.begin(), bucket.ranked.end(), std::greater<Key>());
  }
}

void DensityIndex::rank(const Netlist& netlist, const ClusterState& state, int block) {
  uint32_t bits = score_bits(density_score(netlist, state, block));
  if (bits == score_bits_[block])
    return; // the entry it has (or its lack of one) still holds
  score_bits_[block] = bits;
  if (bits == NO_SCORE)
    return;
  std::vector<Key>& heap = buckets_[state.num_ext_inputs(block)].changed;
  heap.push_back(key_of(bits, block));
  std::push_heap(heap.begin(), heap.end());
}

void DensityIndex::net_entered_first_cluster(const Netlist& netlist, const ClusterState& state,
                                             int net) {
  const Net& record = netlist.nets[net];
  // A net without activity adds 0 to a score whether it counts triple or not.
  if (record.num_pins > 3 || record.density == 0.0f)
    return;
  // Clustered blocks too: one that hill climbing holds now may be given back.
  for (int block : netlist.pins(net)) {
    if (is_logic_block(netlist.blocks[block].type))
      rank(netlist, state, block);
  }
}

bool DensityIndex::live(const ClusterState& state, Key key) const {
  int block = block_of(key);
  return score_bits_[block] == static_cast<uint32_t>(key >> 32) && state.is_unclustered(block);
}

DensityIndex::Key DensityIndex::top_live(const ClusterState& state, Bucket& bucket) {
  while (bucket.next < bucket.ranked.size() && !live(state, bucket.ranked[bucket.next]))
    ++bucket.next;
  std::vector<Key>& heap = bucket.changed;
  while (!heap.empty() && !live(state, heap.front())) {
    std::pop_heap(heap.begin(), heap.end());
    heap.pop_back();
  }
  Key best = bucket.next < bucket.ranked.size() ? bucket.ranked[bucket.next] : 0;
  return heap.empty() ? best : std::max(best, heap.front());
}

int DensityIndex::best(const ClusterState& state, int ext_inputs) {
  // Key 0 would be block index 0xFFFFFFFF at score 0, which no netlist holds.
  Key top = top_live(state, buckets_[ext_inputs]);
  return top == 0 ? OPEN : block_of(top);
}

} // namespace ploxen

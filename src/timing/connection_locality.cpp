// Whether each connection of a pass joins two blocks of one cluster, which decides its net delay.
// Between two analyses only a few blocks change cluster, so the flags are kept from one analysis
// to the next and only the connections of blocks whose cluster changed are looked at again; the
// passes then read the flags in the order they walk their edges.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "timing/pass_arithmetic.h"
#include "timing/timing_engine.h"

namespace ploxen {

using timing_arithmetic::is_local;

namespace {

// No block is ever in this cluster, so the first analysis looks at every connection.
constexpr int kNeverSeen = -3;

} // namespace

// Groups the edges by the block at their near end, keeping edge order in a group.
void TimingEngine::group_by_block(const std::vector<int>& near, std::vector<int>& begin,
                                  std::vector<int>& grouped) const {
  const int num_blocks = netlist_.num_blocks();
  begin.assign(static_cast<size_t>(num_blocks) + 1, 0);
  for (int b : near)
    ++begin[b + 1];
  for (int b = 0; b < num_blocks; ++b)
    begin[b + 1] += begin[b];
  grouped.resize(near.size());
  std::vector<int> next(begin.begin(), begin.end() - 1);
  for (size_t e = 0; e < near.size(); ++e)
    grouped[next[near[e]]++] = static_cast<int>(e);
}

void TimingEngine::load_connection_lists() {
  const int num_blocks = netlist_.num_blocks();
  forward_step_of_block_.assign(num_blocks, -1);
  for (size_t s = 0; s < forward_steps_.size(); ++s)
    forward_step_of_block_[block_at_position_[forward_steps_[s].block]] = static_cast<int>(s);
  std::vector<int> near(forward_sinks_.size());
  for (size_t e = 0; e < forward_sinks_.size(); ++e)
    near[e] = block_at_position_[forward_sinks_[e]];
  group_by_block(near, forward_in_begin_, forward_in_);

  backward_step_of_block_.assign(num_blocks, -1);
  for (size_t s = 0; s < backward_steps_.size(); ++s)
    backward_step_of_block_[block_at_position_[backward_steps_[s].block]] = static_cast<int>(s);
  near.resize(backward_drivers_.size());
  for (size_t e = 0; e < backward_drivers_.size(); ++e)
    near[e] = block_at_position_[backward_drivers_[e]];
  group_by_block(near, backward_out_begin_, backward_out_);

  forward_local_.assign(forward_sinks_.size(), 0);
  backward_code_.assign(backward_drivers_.size(), 0);
  for (size_t e = 0; e < backward_drivers_.size(); ++e) {
    const int u = near[e];
    backward_code_[e] = static_cast<uint8_t>((block_is_in_initial_source_q_[u] ? kLaunchBit : 0) |
                                             (block_is_in_initial_sink_q_[u] ? kSinkBit : 0));
  }
  cluster_seen_.assign(num_blocks, kNeverSeen);
  for (PositionRecord& record : records_)
    record.arrival.cluster = kNeverSeen;
}

// The first analysis finds every block in a cluster it has not seen, and then goes through the
// edges in order rather than block by block.
void TimingEngine::refresh_connection_locality(std::span<const int> cluster_of_block) {
  if (!analysed_) {
    std::copy(cluster_of_block.begin(), cluster_of_block.end(), cluster_seen_.begin());
    for (size_t p = 0; p < block_at_position_.size(); ++p)
      records_[p].arrival.cluster = cluster_of_block[block_at_position_[p]];
    for (int e = 0; e < num_forward_edges_; ++e) {
      const int sink = block_at_position_[forward_sinks_[e]];
      set_forward_local(e,
                        is_local(cluster_of_block[forward_edge_driver(e)], cluster_of_block[sink]));
    }
    for (size_t e = 0; e < backward_edge_step_.size(); ++e) {
      const int driver = block_at_position_[backward_drivers_[e]];
      set_backward_local(static_cast<int>(e),
                         is_local(cluster_of_block[driver],
                                  cluster_of_block[backward_edge_sink(static_cast<int>(e))]));
    }
    return;
  }
  // Only the blocks clustered since the previous analysis change: runs of blocks that kept their
  // cluster are passed over a stretch at a time.
  constexpr int kStretch = 256;
  const int num_blocks = netlist_.num_blocks();
  changed_blocks_.clear();
  for (int first = 0; first < num_blocks; first += kStretch) {
    const int end = std::min(num_blocks, first + kStretch);
    if (std::memcmp(&cluster_of_block[first], &cluster_seen_[first],
                    static_cast<size_t>(end - first) * sizeof(int)) == 0)
      continue;
    for (int b = first; b < end; ++b) {
      if (cluster_of_block[b] != cluster_seen_[b]) {
        cluster_seen_[b] = cluster_of_block[b];
        records_[position_of_block_[b]].arrival.cluster = cluster_of_block[b];
        changed_blocks_.push_back(b);
      }
    }
  }
  refresh_connections_of_changed_blocks(cluster_of_block);
}

// A connection's flag only ever becomes what the final clusters make it, so the connections at the
// changed blocks are first looked at side by side (most of the time goes in fetching their far
// ends), each share of the blocks listing the flags that differ, in order; the lists are then
// applied in the order of the blocks, a connection met twice being set once, as one pass in that
// order sets them. The shares go to whichever thread comes for them, so a thread the machine
// holds up, or one slow to wake, leaves its part to the others.
void TimingEngine::refresh_connections_of_changed_blocks(std::span<const int> cluster_of_block) {
  constexpr size_t kBlocksWorthATeam = 2048;
  constexpr size_t kBlocksPerShare = 512;
  constexpr size_t kMostShares = 256;
  const size_t count = changed_blocks_.size();
  // A count of threads set from outside applies here too.
  const bool shared = sweep_threads() > 1 && (sweep_threads_set_ || count >= kBlocksWorthATeam);
  const int shares =
      shared ? static_cast<int>(std::clamp(count / kBlocksPerShare, size_t{2}, kMostShares)) : 1;
  if (flips_of_share_.size() < static_cast<size_t>(shares))
    flips_of_share_.resize(shares);
  std::atomic<int> next_share{0};
  auto list_flips = [&](int) {
    for (int share; (share = next_share.fetch_add(1, std::memory_order_relaxed)) < shares;) {
      std::vector<uint64_t>& flips = flips_of_share_[share];
      flips.clear();
      const size_t end = count * (share + 1) / shares;
      for (size_t i = count * share / shares; i < end; ++i)
        list_flips_at(changed_blocks_[i], cluster_of_block, flips);
    }
  };
  if (shares > 1)
    sweep_team().run_with_any(list_flips);
  else
    list_flips(0);
  for (int share = 0; share < shares; ++share) {
    for (const uint64_t flip : flips_of_share_[share]) {
      const int edge = static_cast<int>(flip >> kFlipShift);
      const uint8_t local = flip & kFlipLocal;
      if (flip & kFlipBackward)
        set_backward_local(edge, local);
      else
        set_forward_local(edge, local);
    }
  }
}

// Every connection at the block, as driver and as sink, in both passes, whose flag differs from
// what the clusters make it.
void TimingEngine::list_flips_at(int b, std::span<const int> cluster_of_block,
                                 std::vector<uint64_t>& flips) const {
  const int cluster = cluster_of_block[b];
  auto forward = [&](int e, int local) {
    if (forward_local_[e] != local)
      flips.push_back(static_cast<uint64_t>(e) << kFlipShift | static_cast<uint64_t>(local));
  };
  auto backward = [&](int e, int local) {
    if ((backward_code_[e] & kLocalBit) != local)
      flips.push_back(static_cast<uint64_t>(e) << kFlipShift | kFlipBackward |
                      static_cast<uint64_t>(local));
  };
  if (const int s = forward_step_of_block_[b]; s >= 0) {
    for (int e = step_begin(forward_steps_, s); e < forward_steps_[s].edges_end; ++e)
      forward(e, is_local(cluster, cluster_of_block[block_at_position_[forward_sinks_[e]]]));
  }
  for (int i = forward_in_begin_[b]; i < forward_in_begin_[b + 1]; ++i) {
    const int e = forward_in_[i];
    forward(e, is_local(cluster_of_block[forward_edge_driver(e)], cluster));
  }
  if (const int s = backward_step_of_block_[b]; s >= 0) {
    for (int e = step_begin(backward_steps_, s); e < backward_steps_[s].edges_end; ++e)
      backward(e, is_local(cluster_of_block[block_at_position_[backward_drivers_[e]]], cluster));
  }
  for (int i = backward_out_begin_[b]; i < backward_out_begin_[b + 1]; ++i) {
    const int e = backward_out_[i];
    backward(e, is_local(cluster, cluster_of_block[backward_edge_sink(e)]));
  }
}

// Each chunk of forward edges counts its local connections for the delay sum. Once there is an
// analysis to update, the connections that change are listed for the update.
void TimingEngine::set_forward_local(int edge, uint8_t local) {
  if (forward_local_[edge] == local)
    return;
  forward_local_[edge] = local;
  edge_chunks_[edge / kChunk].local += local ? 1 : -1;
  if (analysed_)
    forward_changed_edges_.push_back(edge);
}

void TimingEngine::set_backward_local(int edge, uint8_t local) {
  uint8_t& code = backward_code_[edge];
  if ((code & kLocalBit) == local)
    return;
  code = static_cast<uint8_t>((code & ~kLocalBit) | local);
  if (analysed_)
    backward_changed_edges_.push_back(edge);
}

} // namespace ploxen

// Whether each connection of a pass joins two blocks of one cluster, which decides its kind.
// A connection's kind changes only where one of its blocks changes cluster: the first analysis
// sets every kind, later ones look at the blocks whose cluster changed.
#include "timing/connection_kinds.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace ploxen {

using timing_arithmetic::is_local;

namespace {

// No block is ever in this cluster, so the first analysis looks at every connection.
constexpr int kNeverSeen = -3;
static_assert(TimingGraph::kLaunchesBit == kLaunchBit);

constexpr uint64_t kFlipLocal = 1;
constexpr uint64_t kFlipBackward = 2;
constexpr int kFlipShift = 2;

} // namespace

ConnectionKinds::ConnectionKinds(const PassSubject& subject) : subject_(subject) {
  const TimingGraph& graph = subject.graph;
  TimingValues& values = subject.values;
  values.forward_kind.resize(graph.forward.num_edges);
  for (int edge = 0; const ForwardStep& step : graph.forward.steps) {
    const int kind = step.launches ? kLaunchBit : 0;
    for (; edge < step.edges_end; ++edge) {
      values.forward_kind[edge] = static_cast<uint8_t>(kind);
      ++values.edge_chunks[edge / kChunk].kinds[kind];
    }
  }
  values.backward_code.resize(graph.backward.num_edges);
  for (int e = 0; e < graph.backward.num_edges; ++e) {
    const int u = graph.block_at_position[graph.backward.far_end[e]];
    values.backward_code[e] = static_cast<uint8_t>((graph.is_source[u] ? kLaunchBit : 0) |
                                                   (graph.is_sink[u] ? TimingGraph::kSinkBit : 0));
  }
  values.cluster_seen.assign(graph.netlist.num_blocks(), kNeverSeen);
  cluster_seen_before_.assign(graph.netlist.num_blocks(), 0);
  for (ArrivalState& state : values.arrivals)
    state.cluster = kNeverSeen;
  for (RequiredState& state : values.requireds)
    state.cluster = kNeverSeen;
}

void ConnectionKinds::refresh(std::span<const int> cluster_of_block, bool listing) {
  listing_ = listing;
  if (!listing) {
    refresh_all(cluster_of_block);
    return;
  }
  // Only the blocks clustered since the previous analysis change: runs of blocks that kept their
  // cluster are passed over a stretch at a time.
  constexpr int kStretch = 256;
  TimingValues& values = subject_.values;
  const int num_blocks = subject_.graph.netlist.num_blocks();
  changed_blocks_.clear();
  for (int first = 0; first < num_blocks; first += kStretch) {
    const int end = std::min(num_blocks, first + kStretch);
    if (std::memcmp(&cluster_of_block[first], &values.cluster_seen[first],
                    static_cast<size_t>(end - first) * sizeof(int)) == 0)
      continue;
    for (int b = first; b < end; ++b) {
      if (cluster_of_block[b] != values.cluster_seen[b]) {
        const bool joins_new_cluster =
            values.cluster_seen[b] == -1 && is_new_cluster(cluster_of_block[b]);
        values.cluster_seen[b] = cluster_of_block[b];
        const int p = subject_.graph.position_of_block[b];
        values.arrivals[p].cluster = cluster_of_block[b];
        values.requireds[p].cluster = cluster_of_block[b];
        changed_blocks_.push_back(joins_new_cluster ? ~b : b);
      }
    }
  }
  refresh_connections_of_changed_blocks(cluster_of_block);
  for (const int entry : changed_blocks_)
    note_cluster(cluster_of_block[entry < 0 ? ~entry : entry]);
}

// A cluster no block was in at the previous analysis; only the clustering's own numbers (below
// the count of blocks) are kept track of, any other is taken as possibly seen.
bool ConnectionKinds::is_new_cluster(int cluster) const {
  return cluster >= 0 && static_cast<size_t>(cluster) < cluster_seen_before_.size() &&
         !cluster_seen_before_[cluster];
}

void ConnectionKinds::note_cluster(int cluster) {
  if (cluster >= 0 && static_cast<size_t>(cluster) < cluster_seen_before_.size())
    cluster_seen_before_[cluster] = 1;
}

// Every block is in a cluster not seen before: the edges are gone through in order rather than
// block by block.
void ConnectionKinds::refresh_all(std::span<const int> cluster_of_block) {
  const TimingGraph& graph = subject_.graph;
  TimingValues& values = subject_.values;
  std::copy(cluster_of_block.begin(), cluster_of_block.end(), values.cluster_seen.begin());
  std::fill(cluster_seen_before_.begin(), cluster_seen_before_.end(), 0);
  for (const int cluster : cluster_of_block)
    note_cluster(cluster);
  for (size_t p = 0; p < graph.num_positions(); ++p) {
    const int cluster = cluster_of_block[graph.block_at_position[p]];
    values.arrivals[p].cluster = cluster;
    values.requireds[p].cluster = cluster;
  }
  graph.forward.for_each_edge(0, graph.forward.num_edges, [&](int e, int s) {
    const int driver = graph.block_at_position[graph.forward.steps[s].block];
    const int sink = graph.block_at_position[graph.forward.far_end[e]];
    set_forward_local(e, is_local(cluster_of_block[driver], cluster_of_block[sink]));
  });
  graph.backward.for_each_edge(0, graph.backward.num_edges, [&](int e, int s) {
    const int driver = graph.block_at_position[graph.backward.far_end[e]];
    const int sink = graph.block_at_position[graph.backward.steps[s].block];
    set_backward_local(e, is_local(cluster_of_block[driver], cluster_of_block[sink]));
  });
}

// A connection's flag only ever becomes what the final clusters make it, so the connections at the
// changed blocks are first looked at side by side (most of the time goes in fetching their far
// ends), each share of the blocks listing the flags that differ, in order; the lists are then
// applied in the order of the blocks, a connection met twice being set once, as one pass in that
// order sets them. The shares go to whichever thread comes for them, so a thread the machine
// holds up, or one slow to wake, leaves its part to the others.
void ConnectionKinds::refresh_connections_of_changed_blocks(std::span<const int> cluster_of_block) {
  constexpr size_t kBlocksWorthATeam = 2048;
  constexpr size_t kBlocksPerShare = 512;
  constexpr size_t kMostShares = 256;
  const size_t count = changed_blocks_.size();
  // A count of threads set from outside applies here too.
  const bool shared = subject_.team.threads() > 1 &&
                      (subject_.team.set_from_outside() || count >= kBlocksWorthATeam);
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
      for (size_t i = count * share / shares; i < end; ++i) {
        const int entry = changed_blocks_[i];
        if (entry < 0)
          list_flips_into_new_cluster(~entry, flips);
        else
          list_flips_at(entry, cluster_of_block, flips);
      }
    }
  };
  if (shares > 1)
    subject_.team.team().run_with_any(list_flips);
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
void ConnectionKinds::list_flips_at(int b, std::span<const int> cluster_of_block,
                                    std::vector<uint64_t>& flips) const {
  const TimingGraph& graph = subject_.graph;
  const TimingValues& values = subject_.values;
  const int cluster = cluster_of_block[b];
  auto forward = [&](int e, int local) {
    if ((values.forward_kind[e] & kLocalBit) != local)
      flips.push_back(static_cast<uint64_t>(e) << kFlipShift | static_cast<uint64_t>(local));
  };
  auto backward = [&](int e, int local) {
    if ((values.backward_code[e] & kLocalBit) != local)
      flips.push_back(static_cast<uint64_t>(e) << kFlipShift | kFlipBackward |
                      static_cast<uint64_t>(local));
  };
  if (const int s = graph.forward.step_of_block[b]; s >= 0) {
    for (int e = graph.forward.begin(s); e < graph.forward.steps[s].edges_end; ++e)
      forward(e, is_local(cluster,
                          cluster_of_block[graph.block_at_position[graph.forward.far_end[e]]]));
  }
  for (int i = graph.forward.far_begin[b]; i < graph.forward.far_begin[b + 1]; ++i) {
    const int e = graph.forward.far_edges[i];
    forward(e, is_local(cluster_of_block[graph.forward_edge_driver(e)], cluster));
  }
  if (const int s = graph.backward.step_of_block[b]; s >= 0) {
    for (int e = graph.backward.begin(s); e < graph.backward.steps[s].edges_end; ++e)
      backward(e, is_local(cluster_of_block[graph.block_at_position[graph.backward.far_end[e]]],
                           cluster));
  }
  for (int i = graph.backward.far_begin[b]; i < graph.backward.far_begin[b + 1]; ++i) {
    const int e = graph.backward.far_edges[i];
    backward(e, is_local(cluster, cluster_of_block[graph.backward_edge_sink(e)]));
  }
}

// A block that was in no cluster and joined one no block was in before: none of its connections
// was local, and the only far ends in its cluster joined it since too, so every connection that
// becomes local is met among the edges of some such block's own steps (as driver in the forward
// pass, as sink in the backward one); the far ends' clusters are read from their records.
void ConnectionKinds::list_flips_into_new_cluster(int b, std::vector<uint64_t>& flips) const {
  const TimingGraph& graph = subject_.graph;
  const std::vector<ArrivalState>& records = subject_.values.arrivals;
  const int cluster = records[graph.position_of_block[b]].cluster;
  if (const int s = graph.forward.step_of_block[b]; s >= 0) {
    for (int e = graph.forward.begin(s); e < graph.forward.steps[s].edges_end; ++e) {
      if (records[graph.forward.far_end[e]].cluster == cluster)
        flips.push_back(static_cast<uint64_t>(e) << kFlipShift | kFlipLocal);
    }
  }
  if (const int s = graph.backward.step_of_block[b]; s >= 0) {
    for (int e = graph.backward.begin(s); e < graph.backward.steps[s].edges_end; ++e) {
      if (records[graph.backward.far_end[e]].cluster == cluster)
        flips.push_back(static_cast<uint64_t>(e) << kFlipShift | kFlipBackward | kFlipLocal);
    }
  }
}

// Each chunk of forward edges counts its connections of each kind for the delay sum.
void ConnectionKinds::set_forward_local(int edge, int local) {
  TimingValues& values = subject_.values;
  uint8_t& kind = values.forward_kind[edge];
  if ((kind & kLocalBit) == local)
    return;
  int(&kinds)[kConnectionKinds] = values.edge_chunks[edge / kChunk].kinds;
  --kinds[kind];
  kind = static_cast<uint8_t>((kind & ~kLocalBit) | local);
  ++kinds[kind];
  if (listing_)
    values.forward_changed_edges.push_back(edge);
}

void ConnectionKinds::set_backward_local(int edge, int local) {
  TimingValues& values = subject_.values;
  uint8_t& code = values.backward_code[edge];
  if ((code & kLocalBit) == local)
    return;
  code = static_cast<uint8_t>((code & ~kLocalBit) | local);
  if (listing_)
    values.backward_changed_edges.push_back(edge);
}

} // namespace ploxen

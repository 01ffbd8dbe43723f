// The whole forward sweep of a large netlist, level by level on a team of threads.
//
// Each block's arrival time and path count are a fold over its input connections in forward edge
// order (refold_arrival does the same for a few blocks in an update); a connection offers what
// its driver's final values give, and a driver is final once the blocks it waits for are. A
// launching driver offers a start from zero and one path whatever reaches it, so it holds up
// nothing. The queue never meets a block before all its inputs have been seen, so this holds in
// every netlist the forward queue gets through.
//
// Once every block is final, each connection's candidate arrival is written where the step-order
// sweep writes it (its pin and its edge), and the critical delay, the delay sum and the largest
// path count are gathered over the edge chunks as an update gathers them.
#include <algorithm>
#include <cmath>
#include <limits>

#include "timing/level_order.h"
#include "timing/pass_arithmetic.h"
#include "timing/timing_engine.h"

namespace ploxen {

using namespace timing_arithmetic;

namespace {

constexpr int kBlocksAhead = 8;

} // namespace

bool TimingEngine::load_forward_levels() {
  // A non-launching driver's step comes after every connection into it.
  const LevelOrder order =
      order_by_level(levels_after_steps(block_at_position_.size(), forward_steps_, forward_sinks_,
                                        [](const ForwardStep& step) { return !step.launches; }));
  if (!levels_pay(order))
    return false;
  forward_level_begin_ = order.begin;
  const std::vector<int> pulls_end = lay_out_pulls(
      order, forward_steps_, forward_sinks_, static_cast<size_t>(num_forward_edges_), kLookAhead,
      [](const ForwardStep& step) {
        return static_cast<uint32_t>(step.block) << kPullShift |
               (step.launches ? kPullConstantBit : 0);
      },
      forward_pulls_);
  forward_level_blocks_.resize(order.positions.size());
  for (size_t i = 0; i < order.positions.size(); ++i)
    forward_level_blocks_[i] = {order.positions[i], pulls_end[i]};
  return true;
}

TimingEngine::ForwardResult TimingEngine::forward_pass_by_levels(const TimingDelays& delays) {
  ThreadTeam& team = sweep_team();
  if (forward_level_chunks_.empty())
    forward_level_chunks_ = chunk_levels(forward_level_begin_, narrow_level());
  LevelSweepProgress progress(forward_level_chunks_.size());
  std::atomic<int> next_edge_chunks{0};
  auto job = [&](int) {
    auto settle = [&](int i, int end) {
      if (i + kBlocksAhead < end) {
        const int ahead = forward_level_blocks_[i + kBlocksAhead].position;
        __builtin_prefetch(&records_[ahead]);
      }
      settle_arrival_by_pulls(i, delays);
    };
    sweep_by_levels(team, forward_level_chunks_, progress, settle);
    // The edges read every block's arrival: they wait for the last piece.
    const int all = static_cast<int>(forward_level_blocks_.size());
    wait_for_folded(team, forward_level_chunks_, progress, all, settle);
    write_edge_arrivals(next_edge_chunks, delays);
  };
  team.run_with_any(job);
  return fold_forward_edges(delays);
}

// The arithmetic of refold_arrival, with each candidate worked out from the driver's record as
// the driver's step works it out. Of a launching driver only the cluster is read here, which does
// not change during the sweep, so the folds of one level write disjoint values (unless a member
// takes over a piece, see level_order.h).
int TimingEngine::settle_arrival_by_pulls(int index, const TimingDelays& delays) {
  const ForwardLevelBlock& block = forward_level_blocks_[index];
  const double bd = delays.block_delay;
  const NetDelays net_delay(delays);
  float arrival = 0.0f;
  int paths = 1, most = 0;
  const int first_pull = index == 0 ? 0 : forward_level_blocks_[index - 1].pulls_end;
  ArrivalState& state = records_[block.position].arrival;
  const int cluster = state.cluster;
  for (int i = first_pull; i < block.pulls_end; ++i) {
    const int ahead = static_cast<int>(forward_pulls_[i + kLookAhead] >> kPullShift);
    __builtin_prefetch(&records_[ahead]);
    const uint32_t pull = forward_pulls_[i];
    const int driver = static_cast<int>(pull >> kPullShift);
    const bool launches = pull & kPullConstantBit;
    const ArrivalState& from = records_[driver].arrival;
    float driver_arrival = 0.0f;
    int offered = 1;
    if (!launches) {
      driver_arrival = load_shared(from.arrival_time);
      offered = load_shared(from.num_paths_from_sources);
    }
    const int local = is_local(from.cluster, cluster);
    const float candidate = candidate_arrival(net_delay, bd, launches, local, driver_arrival);
    const bool tie = std::fabs(arrival - static_cast<double>(candidate)) < kTolerance;
    paths = merged_paths(tie, candidate > arrival, paths, offered);
    most = std::max(most, paths);
    arrival = std::max(arrival, candidate);
  }
  store_shared(state.arrival_time, arrival);
  store_shared(state.num_paths_from_sources, paths);
  store_shared(state.most_paths, most);
  return most;
}

// The members take the edge chunks a few at a time, write their candidates and sum each up. A
// member held up in a piece that another took over may still be writing its records meanwhile.
void TimingEngine::write_edge_arrivals(std::atomic<int>& next_chunk, const TimingDelays& delays) {
  constexpr int kChunksAtATime = 64;
  const int chunks = static_cast<int>(edge_chunks_.size());
  for (int first; (first = next_chunk.fetch_add(kChunksAtATime)) < chunks;)
    write_edge_arrivals(first, std::min(first + kChunksAtATime, chunks), delays);
}

void TimingEngine::write_edge_arrivals(int first_chunk, int end_chunk, const TimingDelays& delays) {
  const double bd = delays.block_delay;
  const NetDelays net_delay(delays);
  for (int c = first_chunk; c < end_chunk; ++c) {
    const int begin = c * kChunk;
    const int end = std::min(begin + kChunk, num_forward_edges_);
    float latest = -std::numeric_limits<float>::infinity();
    for (int e = begin; e < end; ++e) {
      const int s = forward_edge_step_[e];
      const ForwardStep& step = forward_steps_[s];
      const float arrival =
          candidate_arrival(net_delay, bd, step.launches, forward_local_[e],
                            load_shared(records_[step.block].arrival.arrival_time));
      forward_edge_arrival_[e] = arrival;
      pin_arrival_time_[step.first_slot + (e - step_begin(forward_steps_, s))] = arrival;
      latest = arrival > latest ? arrival : latest;
    }
    edge_chunks_[c].latest = latest;
    edge_chunk_stale_[c] = 0;
  }
}

} // namespace ploxen

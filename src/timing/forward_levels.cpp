// The whole forward sweep level by level, and what the two level sweeps share.
//
// Each block's arrival time and path count are the arrival fold over its input connections in
// forward edge order; a connection offers what its driver's final values give, and a driver is
// final once the blocks it waits for are. A launching driver offers a start from zero and one
// path whatever reaches it, so it holds up nothing. The queue never meets a block before all its
// inputs have been seen, so this holds in every netlist the forward queue gets through.
//
// Once every block is final, each connection's candidate arrival is written where the step-order
// sweep writes it (its pin and its edge), and the critical delay, the delay sum and the largest
// path count are gathered over the edge chunks as an update gathers them.
#include <algorithm>
#include <limits>

#include "timing/level_sweep.h"

namespace ploxen {

using namespace timing_arithmetic;

namespace {

constexpr int kBlocksAhead = 8;

} // namespace

// Levels are laid out the first time a sweep could use them; false when they are too narrow.
bool LevelSweep::usable(LevelUse& use, bool (LevelSweep::*load)()) {
  if (subject_.team.threads() <= 1)
    return false;
  if (use == LevelUse::undecided)
    use = (this->*load)() ? LevelUse::used : LevelUse::unused;
  return use == LevelUse::used;
}

// A count of threads set from outside applies to every sweep; otherwise narrow levels are swept
// by one thread.
bool LevelSweep::levels_pay(const LevelOrder& order) {
  return subject_.team.set_from_outside() ||
         levels_are_wide(order.positions.size(), order.begin.size() - 1, subject_.team.threads());
}

// The pieces follow the narrow level, which may be set from outside after they were cut.
void LevelSweep::chunk_for_narrow_level() {
  const int64_t narrow = subject_.team.narrow_level();
  if (narrow == chunked_for_)
    return;
  chunked_for_ = narrow;
  forward_level_chunks_ = chunk_levels(forward_level_begin_, narrow);
  backward_level_chunks_ = chunk_levels(backward_level_begin_, narrow);
}

bool LevelSweep::forward(const NetDelays& delay, ForwardResult& result) {
  if (!usable(uses_.forward, &LevelSweep::load_forward_levels))
    return false;
  timed_sweep(
      forward_choice_, [&] { result = forward_by_levels(delay); },
      [&] { alone_.forward(delay, result); });
  return true;
}

bool LevelSweep::load_forward_levels() {
  // A non-launching driver's step comes after every connection into it.
  LevelOrder order;
  std::vector<int> pulls_end;
  if (!lay_out_levels(
          subject_.graph.forward, [](const ForwardStep& step) { return step.launches; },
          forward_level_begin_, forward_pulls_, order, pulls_end))
    return false;
  forward_level_blocks_.resize(order.positions.size());
  for (size_t i = 0; i < order.positions.size(); ++i)
    forward_level_blocks_[i] = {order.positions[i], pulls_end[i]};
  return true;
}

ForwardResult LevelSweep::forward_by_levels(const NetDelays& delay) {
  TimingValues& values = subject_.values;
  values.forward_most_paths.mark_all();
  ThreadTeam& team = subject_.team.team();
  chunk_for_narrow_level();
  LevelSweepProgress progress(forward_level_chunks_.size());
  std::atomic<int> next_edge_chunks{0};
  auto job = [&](int) {
    auto settle = [&](int i, int end) {
      if (i + kBlocksAhead < end) {
        const int ahead = forward_level_blocks_[i + kBlocksAhead].position;
        __builtin_prefetch(&values.arrivals[ahead]);
      }
      settle_arrival_by_pulls(i, delay);
    };
    sweep_by_levels(team, forward_level_chunks_, progress, settle);
    // The edges read every block's arrival: they wait for the last piece.
    const int all = static_cast<int>(forward_level_blocks_.size());
    wait_for_folded(team, forward_level_chunks_, progress, all, settle);
    write_edge_arrivals(next_edge_chunks, delay);
  };
  team.run_with_any(job);
  return gather_forward_result(subject_, delay);
}

// Each candidate is worked out from the driver's record as the driver's step works it out. Of a
// launching driver only the cluster is read here, which does not change during the sweep, so
// the folds of one level write disjoint values (unless a member takes over a piece, see
// level_order.h).
int LevelSweep::settle_arrival_by_pulls(int index, const NetDelays& delay) {
  std::vector<ArrivalState>& records = subject_.values.arrivals;
  const ForwardLevelBlock& block = forward_level_blocks_[index];
  float arrival = 0.0f;
  int paths = 1, most = 0;
  const int first_pull = index == 0 ? 0 : forward_level_blocks_[index - 1].pulls_end;
  ArrivalState& state = records[block.position];
  const int cluster = state.cluster;
  for (int i = first_pull; i < block.pulls_end; ++i) {
    const int ahead = static_cast<int>(forward_pulls_[i + TimingGraph::kLookAhead] >> kPullShift);
    __builtin_prefetch(&records[ahead]);
    const uint32_t pull = forward_pulls_[i];
    const int driver = static_cast<int>(pull >> kPullShift);
    const bool launches = pull & kPullConstantBit;
    const ArrivalState& from = records[driver];
    float driver_arrival = 0.0f;
    int offered = 1;
    if (!launches) {
      driver_arrival = load_shared(from.arrival_time);
      offered = load_shared(from.num_paths_from_sources);
    }
    const int kind = kind_of(is_local(from.cluster, cluster), launches);
    fold_arrival(arrival, paths, most, candidate_arrival(delay, kind, driver_arrival), offered);
  }
  store_shared(state.arrival_time, arrival);
  store_shared(state.num_paths_from_sources, paths);
  store_shared(state.most_paths, most);
  return most;
}

// The members take the edge chunks a few at a time, write their candidates and sum each up. A
// member held up in a piece that another took over may still be writing its records meanwhile.
void LevelSweep::write_edge_arrivals(std::atomic<int>& next_chunk, const NetDelays& delay) {
  constexpr int kChunksAtATime = 64;
  const int chunks = static_cast<int>(subject_.values.edge_chunks.size());
  for (int first; (first = next_chunk.fetch_add(kChunksAtATime)) < chunks;)
    write_edge_arrivals(first, std::min(first + kChunksAtATime, chunks), delay);
}

void LevelSweep::write_edge_arrivals(int first_chunk, int end_chunk, const NetDelays& delay) {
  const PassEdges<ForwardStep>& pass = subject_.graph.forward;
  TimingValues& values = subject_.values;
  for (int c = first_chunk; c < end_chunk; ++c) {
    const int begin = c * kChunk;
    const int end = std::min(begin + kChunk, pass.num_edges);
    float latest = -std::numeric_limits<float>::infinity();
    pass.for_each_edge(begin, end, [&](int e, int s) {
      const ForwardStep& step = pass.steps[s];
      const float arrival = candidate_arrival(
          delay, values.forward_kind[e], load_shared(values.arrivals[step.block].arrival_time));
      values.pin_arrival_time[subject_.graph.forward_edge_slot(e, s)] = arrival;
      latest = arrival > latest ? arrival : latest;
    });
    values.edge_chunks[c].latest = latest;
    values.edge_chunk_stale[c] = 0;
  }
}

} // namespace ploxen

// The whole backward sweep level by level.
//
// The step-order sweep pushes each block's required time to its drivers, so every driver's record
// is written from wherever its fan-out lies. Folding each driver over its fan-out instead, in the
// same backward edge order, gives the same values (an update of the previous analysis does just
// that for a few blocks), provided the blocks it drives are final: so it is done only where every
// non-sink block's required time is final by its turn, as in every netlist whose pin lists agree
// with its blocks. Elsewhere the sweep runs in step order.
#include <algorithm>
#include <limits>

#include "timing/level_sweep.h"

namespace ploxen {

using namespace timing_arithmetic;

namespace {

// The records of the block this many places ahead are fetched while the current one is folded:
// a level's blocks lie all over the per-position records.
constexpr int kBlocksAhead = 16;

} // namespace

bool LevelSweep::backward(const NetDelays& delay, float critical_delay, int& max_paths) {
  if (!subject_.graph.required_times_final ||
      !usable(uses_.backward, &LevelSweep::load_backward_levels))
    return false;
  timed_sweep(
      backward_choice_, [&] { max_paths = backward_by_levels(delay, critical_delay); },
      [&] { alone_.backward(delay, critical_delay, max_paths); });
  return true;
}

bool LevelSweep::load_backward_levels() {
  const TimingGraph& graph = subject_.graph;
  // The backward steps meet every non-sink block before the blocks it drives.
  LevelOrder order;
  std::vector<int> pulls_end;
  if (!lay_out_levels(
          graph.backward, [](const BackwardStep& step) { return step.is_sink; },
          backward_level_begin_, backward_pulls_, order, pulls_end))
    return false;
  backward_level_blocks_.resize(order.positions.size());
  for (size_t i = 0; i < order.positions.size(); ++i) {
    const int position = order.positions[i];
    const int b = graph.block_at_position[position];
    BackwardLevelBlock& block = backward_level_blocks_[i];
    block = {position, pulls_end[i], 0, 0, 0, graph.is_sink[b] != 0, graph.is_source[b] != 0};
    if (const int s = graph.backward.step_of_block[b];
        s >= 0 && graph.backward.steps[s].settles_slacks) {
      block.first_edge = graph.backward.begin(s);
      block.first_input = graph.backward.steps[s].first_input;
      block.slack_edges =
          static_cast<uint8_t>(graph.backward.steps[s].edges_end - block.first_edge);
    }
  }
  return true;
}

int LevelSweep::backward_by_levels(const NetDelays& delay, float critical_delay) {
  subject_.values.backward_most_paths.mark_all();
  ThreadTeam& team = subject_.team.team();
  most_paths_of_member_.assign(team.size(), 0);
  chunk_for_narrow_level();
  LevelSweepProgress progress(backward_level_chunks_.size());
  auto job = [&](int member) {
    int most = 0;
    sweep_by_levels(team, backward_level_chunks_, progress, [&](int i, int end) {
      if (i + kBlocksAhead < end)
        prefetch_backward_block(backward_level_blocks_[i + kBlocksAhead]);
      if (i + kBlocksAhead / 2 < end)
        prefetch_slack_drivers(backward_level_blocks_[i + kBlocksAhead / 2]);
      most = std::max(most, settle_required_by_pulls(i, delay, critical_delay));
    });
    most_paths_of_member_[member] = most;
  };
  team.run_with_any(job);
  take_unsettled_slacks(subject_);
  return *std::max_element(most_paths_of_member_.begin(), most_paths_of_member_.end());
}

void LevelSweep::prefetch_backward_block(const BackwardLevelBlock& block) const {
  const TimingValues& values = subject_.values;
  __builtin_prefetch(&values.records[block.position]);
  if (block.slack_edges > 0) {
    __builtin_prefetch(&subject_.graph.backward.far_end[block.first_edge]);
    __builtin_prefetch(&values.backward_code[block.first_edge]);
    __builtin_prefetch(&values.input_slack[block.first_input]);
  }
}

void LevelSweep::prefetch_slack_drivers(const BackwardLevelBlock& block) const {
  for (int edge = block.first_edge; edge < block.first_edge + block.slack_edges; ++edge)
    __builtin_prefetch(&subject_.values.records[subject_.graph.backward.far_end[edge]]);
}

// The driver's fold is the required fold over its fan-out, and its slacks are those its own step
// takes. A sink's required values are never read here by another block, and a far end's cluster
// and arrival time do not change during the sweep, so the folds of one level write disjoint
// values (unless a member takes over a piece, see level_order.h). Returns the largest path count
// the block held.
int LevelSweep::settle_required_by_pulls(int index, const NetDelays& delay, float critical_delay) {
  std::vector<PositionRecord>& records = subject_.values.records;
  const BackwardLevelBlock& block = backward_level_blocks_[index];
  PositionRecord& record = records[block.position];
  const float arrival = record.arrival.arrival_time;
  float required = critical_delay;
  int paths = 1, most = 0;
  const int first_pull = index == 0 ? 0 : backward_level_blocks_[index - 1].pulls_end;
  const int cluster = record.arrival.cluster;
  for (int i = first_pull; i < block.pulls_end; ++i) {
    const int ahead = static_cast<int>(backward_pulls_[i + TimingGraph::kLookAhead] >> kPullShift);
    __builtin_prefetch(&records[ahead]);
    const uint32_t pull = backward_pulls_[i];
    const int far_end = static_cast<int>(pull >> kPullShift);
    const PositionRecord& to = records[far_end];
    float offered_required = critical_delay;
    int offered_paths = 1;
    if (!(pull & kPullConstantBit)) {
      offered_required = load_shared(to.required.required_time);
      offered_paths = load_shared(to.required.num_paths_to_sinks);
    }
    const int kind = kind_of(is_local(cluster, to.arrival.cluster), block.launches);
    const float asked = required_through(delay, kind, offered_required);
    fold_required(required, paths, most, arrival, asked, required_cap(block.is_sink, asked),
                  offered_paths);
  }
  RequiredState& state = record.required;
  store_shared(state.required_time, required);
  store_shared(state.num_paths_to_sinks, paths);
  store_shared(state.most_paths, most);
  if (block.slack_edges == 0)
    return most;

  const int* drivers = subject_.graph.backward.far_end.data();
  const uint8_t* code = subject_.values.backward_code.data();
  float smallest_slack = std::numeric_limits<float>::infinity();
  const int edges_end = block.first_edge + block.slack_edges;
  for (int edge = block.first_edge, input = block.first_input; edge < edges_end; ++edge, ++input) {
    const float slack = connection_slack(delay, code[edge] & (kLocalBit | kLaunchBit),
                                         records[drivers[edge]].arrival.arrival_time, required);
    store_shared(subject_.values.input_slack[input], slack);
    smallest_slack = std::min(smallest_slack, slack);
  }
  store_shared(state.smallest_slack, smallest_slack);
  return most;
}

} // namespace ploxen

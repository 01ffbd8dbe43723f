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
    backward_level_blocks_[i] = {position, pulls_end[i], graph.is_sink[b] != 0,
                                 graph.is_source[b] != 0};
  }
  return true;
}

// The required times level by level, then, once all are final, the slacks in step order: a
// block's slacks read its own step's edges, which lie in step order, and its drivers' arrival
// times, so the members take runs of steps as the step-order sweep walks them.
int LevelSweep::backward_by_levels(const NetDelays& delay, float critical_delay) {
  subject_.values.backward_most_paths.mark_all();
  ThreadTeam& team = subject_.team.team();
  most_paths_of_member_.assign(team.size(), 0);
  chunk_for_narrow_level();
  LevelSweepProgress progress(backward_level_chunks_.size());
  std::atomic<int> next_step{0};
  auto job = [&](int member) {
    int most = 0;
    auto settle = [&](int i, int end) {
      if (i + kBlocksAhead < end) {
        const int ahead = backward_level_blocks_[i + kBlocksAhead].position;
        __builtin_prefetch(&subject_.values.requireds[ahead]);
        __builtin_prefetch(&subject_.values.arrivals[ahead]);
      }
      most = std::max(most, settle_required_by_pulls(i, delay, critical_delay));
    };
    sweep_by_levels(team, backward_level_chunks_, progress, settle);
    const int all = static_cast<int>(backward_level_blocks_.size());
    wait_for_folded(team, backward_level_chunks_, progress, all, settle);
    most_paths_of_member_[member] = most;
    take_settled_slacks(next_step, delay);
  };
  team.run_with_any(job);
  take_unsettled_slacks(subject_);
  return *std::max_element(most_paths_of_member_.begin(), most_paths_of_member_.end());
}

// The driver's fold is the required fold over its fan-out. A sink's required values are never
// read here by another block, and a far end's cluster and arrival time do not change during the
// sweep, so the folds of one level write disjoint values (unless a member takes over a piece, see
// level_order.h). Returns the largest path count the block held.
int LevelSweep::settle_required_by_pulls(int index, const NetDelays& delay, float critical_delay) {
  std::vector<RequiredState>& records = subject_.values.requireds;
  const BackwardLevelBlock& block = backward_level_blocks_[index];
  RequiredState& state = records[block.position];
  const float arrival = subject_.values.arrivals[block.position].arrival_time;
  float required = critical_delay;
  int paths = 1, most = 0;
  const int first_pull = index == 0 ? 0 : backward_level_blocks_[index - 1].pulls_end;
  const int cluster = state.cluster;
  for (int i = first_pull; i < block.pulls_end; ++i) {
    const int ahead = static_cast<int>(backward_pulls_[i + TimingGraph::kLookAhead] >> kPullShift);
    __builtin_prefetch(&records[ahead]);
    const uint32_t pull = backward_pulls_[i];
    const int far_end = static_cast<int>(pull >> kPullShift);
    const RequiredState& to = records[far_end];
    float offered_required = critical_delay;
    int offered_paths = 1;
    if (!(pull & kPullConstantBit)) {
      offered_required = load_shared(to.required_time);
      offered_paths = load_shared(to.num_paths_to_sinks);
    }
    const int kind = kind_of(is_local(cluster, to.cluster), block.launches);
    const float asked = required_through(delay, kind, offered_required);
    fold_required(required, paths, most, arrival, asked, required_cap(block.is_sink, asked),
                  offered_paths);
  }
  store_shared(state.required_time, required);
  store_shared(state.num_paths_to_sinks, paths);
  store_shared(state.most_paths, most);
  return most;
}

void LevelSweep::take_settled_slacks(std::atomic<int>& next_step, const NetDelays& delay) {
  constexpr int kStepsAtATime = 2048;
  const int num_steps = static_cast<int>(subject_.graph.backward.steps.size());
  for (int first;
       (first = next_step.fetch_add(kStepsAtATime, std::memory_order_relaxed)) < num_steps;)
    take_slacks_of_steps(first, std::min(first + kStepsAtATime, num_steps), delay);
}

// The slacks of the steps that take them, as the step-order sweep takes them, from the final
// required times (which a member held up in a piece another took over may still be writing,
// with the same values).
void LevelSweep::take_slacks_of_steps(int first, int end, const NetDelays& delay) {
  constexpr int kStepsAhead = 12;
  const PassEdges<BackwardStep>& pass = subject_.graph.backward;
  const BackwardStep* steps = pass.steps.data();
  const int* drivers = pass.far_end.data();
  const uint8_t* code = subject_.values.backward_code.data();
  const RequiredState* records = subject_.values.requireds.data();
  const ArrivalState* arrivals = subject_.values.arrivals.data();
  float* smallest_slack_of = subject_.values.smallest_slack.data();
  float* input_slack = subject_.values.input_slack.data();
  for (int s = first, edge = pass.begin(first); s < end; ++s) {
    if (s + kStepsAhead < end) {
      __builtin_prefetch(&records[steps[s + kStepsAhead].block]);
      __builtin_prefetch(&smallest_slack_of[steps[s + kStepsAhead].block], 1);
      __builtin_prefetch(&input_slack[steps[s + kStepsAhead].first_input], 1);
    }
    const BackwardStep& step = steps[s];
    if (!step.settles_slacks) {
      edge = step.edges_end;
      continue;
    }
    const float required = load_shared(records[step.block].required_time);
    float smallest_slack = std::numeric_limits<float>::infinity();
    for (int input = step.first_input; edge < step.edges_end; ++edge, ++input) {
      __builtin_prefetch(&arrivals[drivers[edge + TimingGraph::kLookAhead]]);
      const float slack = connection_slack(delay, code[edge] & (kLocalBit | kLaunchBit),
                                           arrivals[drivers[edge]].arrival_time, required);
      input_slack[input] = slack;
      smallest_slack = std::min(smallest_slack, slack);
    }
    smallest_slack_of[step.block] = smallest_slack;
  }
}

} // namespace ploxen

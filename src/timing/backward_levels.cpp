// The whole backward sweep of a large netlist, level by level on a team of threads.
//
// The step-order sweep pushes each block's required time to its drivers, so every driver's record
// is written from wherever its fan-out lies. Folding each driver over its fan-out instead, in the
// same backward edge order, gives the same values (an update of the previous analysis does just
// that for a few blocks), provided the blocks it drives are final: so it is done only where every
// non-sink block's required time is final by its turn, as in every netlist whose pin lists agree
// with its blocks. Elsewhere the sweep runs in step order.
#include <algorithm>
#include <cmath>
#include <limits>

#include "support/processors.h"
#include "support/thread_pool.h"
#include "timing/level_order.h"
#include "timing/pass_arithmetic.h"
#include "timing/timing_engine.h"

namespace ploxen {

using namespace timing_arithmetic;

namespace {

// Below this many connections per thread the waits at each level cost more than they save.
constexpr int kConnectionsPerThread = 1 << 16;
constexpr int kMostThreads = 8;
// The records of the block this many places ahead are fetched while the current one is folded:
// a level's blocks lie all over the per-position records.
constexpr int kBlocksAhead = 8;

} // namespace

int TimingEngine::sweep_threads() {
  if (sweep_threads_ == 0) {
    const int connections = static_cast<int>(backward_edge_step_.size());
    const int budget = console_.threads ? console_.threads->budget() : available_processors();
    sweep_threads_ =
        std::clamp(std::min(connections / kConnectionsPerThread, budget), 1, kMostThreads);
    narrow_level_ = int64_t{sweep_threads_} * kNarrowLevelBlocksPerThread;
  }
  return sweep_threads_;
}

// The members come from the run's pool, shared with whatever runs beside the clustering.
ThreadTeam& TimingEngine::sweep_team() {
  if (!team_)
    team_ = console_.threads ? std::make_unique<ThreadTeam>(*console_.threads, sweep_threads())
                             : std::make_unique<ThreadTeam>(sweep_threads());
  return *team_;
}

// A count of threads set from outside applies to every sweep; otherwise narrow levels are swept
// by one thread.
bool TimingEngine::levels_pay(const LevelOrder& order) {
  return sweep_threads_set_ ||
         levels_are_wide(order.positions.size(), order.begin.size() - 1, sweep_threads());
}

// Levels are laid out the first time a sweep could use them; false when they are too narrow.
bool TimingEngine::sweeps_by_levels(LevelSweep& decision, bool (TimingEngine::*load)()) {
  if (decision == LevelSweep::undecided)
    decision = (this->*load)() ? LevelSweep::used : LevelSweep::unused;
  return decision == LevelSweep::used;
}

bool TimingEngine::load_backward_levels() {
  // The backward steps meet every non-sink block before the blocks it drives.
  const LevelOrder order = order_by_level(
      levels_after_steps(block_at_position_.size(), backward_steps_, backward_drivers_,
                         [](const BackwardStep& step) { return !step.is_sink; }));
  if (!levels_pay(order))
    return false;
  backward_level_begin_ = order.begin;
  const std::vector<int> pulls_end = lay_out_pulls(
      order, backward_steps_, backward_drivers_, backward_edge_step_.size(), kLookAhead,
      [](const BackwardStep& step) {
        return static_cast<uint32_t>(step.block) << kPullShift |
               (step.is_sink ? kPullConstantBit : 0);
      },
      backward_pulls_);
  backward_level_blocks_.resize(order.positions.size());
  for (size_t i = 0; i < order.positions.size(); ++i) {
    const int position = order.positions[i];
    const int b = block_at_position_[position];
    BackwardLevelBlock& block = backward_level_blocks_[i];
    block = {position, pulls_end[i], 0, 0, 0, block_is_in_initial_sink_q_[b] != 0};
    if (const int s = backward_step_of_block_[b]; s >= 0 && backward_steps_[s].settles_slacks) {
      block.first_edge = step_begin(backward_steps_, s);
      block.edges_end = backward_steps_[s].edges_end;
      block.first_input = backward_steps_[s].first_input;
    }
  }
  return true;
}

int TimingEngine::backward_pass_by_levels(const TimingDelays& delays, float critical_delay) {
  ThreadTeam& team = sweep_team();
  most_paths_of_member_.assign(team.size(), 0);
  if (backward_level_chunks_.empty())
    backward_level_chunks_ = chunk_levels(backward_level_begin_, narrow_level());
  LevelSweepProgress progress(backward_level_chunks_.size());
  auto job = [&](int member) {
    int most = 0;
    sweep_by_levels(team, backward_level_chunks_, progress, [&](int i, int end) {
      if (i + kBlocksAhead < end)
        prefetch_backward_block(backward_level_blocks_[i + kBlocksAhead]);
      if (i + kBlocksAhead / 2 < end)
        prefetch_slack_drivers(backward_level_blocks_[i + kBlocksAhead / 2]);
      most = std::max(most, settle_required_by_pulls(i, delays, critical_delay));
    });
    most_paths_of_member_[member] = most;
  };
  team.run_with_any(job);
  take_unsettled_slacks();
  return *std::max_element(most_paths_of_member_.begin(), most_paths_of_member_.end());
}

void TimingEngine::prefetch_backward_block(const BackwardLevelBlock& block) const {
  __builtin_prefetch(&records_[block.position]);
  if (block.first_edge < block.edges_end) {
    __builtin_prefetch(&backward_drivers_[block.first_edge]);
    __builtin_prefetch(&backward_code_[block.first_edge]);
    __builtin_prefetch(&input_slack_[block.first_input]);
  }
}

void TimingEngine::prefetch_slack_drivers(const BackwardLevelBlock& block) const {
  for (int edge = block.first_edge; edge < block.edges_end; ++edge)
    __builtin_prefetch(&records_[backward_drivers_[edge]]);
}

// The arithmetic of the step-order sweep: the driver's fold is that of refold_required, and its
// slacks are those its own step takes. A sink's required values are never read here by another
// block, and a far end's cluster and arrival time do not change during the sweep, so the folds of
// one level write disjoint values (unless a member takes over a piece, see level_order.h). Returns
// the largest path count the block held.
int TimingEngine::settle_required_by_pulls(int index, const TimingDelays& delays,
                                           float critical_delay) {
  const BackwardLevelBlock& block = backward_level_blocks_[index];
  const double bd = delays.block_delay;
  const NetDelays net_delay(delays);
  PositionRecord& record = records_[block.position];
  const float arrival = record.arrival.arrival_time;
  float required = critical_delay;
  int paths = 1, most = 0;
  const int first_pull = index == 0 ? 0 : backward_level_blocks_[index - 1].pulls_end;
  const int cluster = record.arrival.cluster;
  for (int i = first_pull; i < block.pulls_end; ++i) {
    const int ahead = static_cast<int>(backward_pulls_[i + kLookAhead] >> kPullShift);
    __builtin_prefetch(&records_[ahead]);
    const uint32_t pull = backward_pulls_[i];
    const int far_end = static_cast<int>(pull >> kPullShift);
    const PositionRecord& to = records_[far_end];
    float offered_required = critical_delay;
    int offered_paths = 1;
    if (!(pull & kPullConstantBit)) {
      offered_required = load_shared(to.required.required_time);
      offered_paths = load_shared(to.required.num_paths_to_sinks);
    }
    const int local = is_local(cluster, to.arrival.cluster);
    const float asked = required_through(net_delay, bd, local, offered_required);
    const bool tie = std::fabs(arrival - static_cast<double>(asked)) < kTolerance;
    paths = merged_paths(tie, asked < required, paths, offered_paths);
    most = std::max(most, paths);
    if (!block.is_sink)
      required = std::min(required, asked);
  }
  RequiredState& state = record.required;
  store_shared(state.required_time, required);
  store_shared(state.num_paths_to_sinks, paths);
  store_shared(state.most_paths, most);
  if (block.first_edge == block.edges_end)
    return most;

  float smallest_slack = std::numeric_limits<float>::infinity();
  for (int edge = block.first_edge, input = block.first_input; edge < block.edges_end;
       ++edge, ++input) {
    const int edge_code = backward_code_[edge];
    const float slack =
        connection_slack(net_delay, bd, edge_code & kLocalBit, edge_code & kLaunchBit,
                         records_[backward_drivers_[edge]].arrival.arrival_time, required);
    store_shared(input_slack_[input], slack);
    smallest_slack = std::min(smallest_slack, slack);
  }
  store_shared(state.smallest_slack, smallest_slack);
  return most;
}

} // namespace ploxen

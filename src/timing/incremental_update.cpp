// Every value a pass leaves at a block is a fold over the block's connections in the order the
// pass meets them: a sink's arrival time and path count over its input connections in forward
// edge order, a driver's required time and path count over its fan-out in backward edge order.
// Folding one block again from the current values at the other ends of its connections gives
// exactly what the sweep would give, provided those values are final; taking the blocks in the
// pass's own step order sees to that. So an update folds again the blocks whose connections
// changed (a connection that changed kind, a driver or sink whose values changed), and goes on
// from each block whose values changed to the far ends of its connections.
//
// Where the clustering changed so much that the update would cost more than a sweep, it gives up
// and leaves the analysis to the sweeps, which overwrite everything it did; it gives up sooner,
// or does not start, where recent updates say it would (update_budget.h).
#include "timing/incremental_update.h"

#include <bit>

namespace ploxen {

using namespace timing_arithmetic;

namespace {

bool same_bits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// What a fold reports back: whether the block's values changed.
constexpr int kTimeChanged = 1;
constexpr int kPathsChanged = 2;

// An update costs about this many times less than a sweep on one thread only while it folds
// again at most this share of the connections; beyond that it gives way to the sweeps.
constexpr int kUpdateShareOfSweep = 16;

} // namespace

IncrementalUpdate::IncrementalUpdate(const PassSubject& subject, const LevelUses& uses)
    : subject_(subject), uses_(uses) {
  const size_t num_positions = subject.graph.num_positions();
  forward_queue_.pending.assign(num_positions, 0);
  backward_queue_.pending.assign(num_positions, 0);
  slacks_stale_.assign(num_positions, 0);
}

// A sweep by a team of 8 threads takes about a third of the time of one by a single thread.
int64_t IncrementalUpdate::full_budget(int64_t connections, LevelUse sweep) {
  const int gain = sweep == LevelUse::used ? std::max(1, subject_.team.threads() * 3 / 8) : 1;
  return connections / (kUpdateShareOfSweep * gain);
}

int IncrementalUpdate::fan_out_of(int position) const {
  const PassEdges<BackwardStep>& pass = subject_.graph.backward;
  const int b = subject_.graph.block_at_position[position];
  return pass.far_begin[b + 1] - pass.far_begin[b];
}

void IncrementalUpdate::queue_forward(int position) {
  const PassEdges<ForwardStep>& pass = subject_.graph.forward;
  const int s = pass.step_of_block[subject_.graph.block_at_position[position]];
  // A launching block passes on nothing of its own values, so it can wait for the end.
  forward_queue_.add(position, s >= 0 && !pass.steps[s].launches ? s : -1);
}

// A connection's candidate arrival, from the driver's current values; it is worked out again
// whenever those change, so a driver that is still to be folded again does no harm here.
void IncrementalUpdate::update_forward_edge(int edge, const NetDelays& delay) {
  const PassEdges<ForwardStep>& pass = subject_.graph.forward;
  TimingValues& values = subject_.values;
  const int s = pass.step_of(edge);
  const ForwardStep& step = pass.steps[s];
  const float arrival = candidate_arrival(delay, values.forward_kind[edge],
                                          values.records[step.block].arrival.arrival_time);
  float& pin_arrival = values.pin_arrival_time[step.first_slot + (edge - pass.begin(s))];
  if (same_bits(arrival, pin_arrival))
    return;
  pin_arrival = arrival;
  values.edge_chunk_stale[edge / kChunk] = 1;
  const int sink = pass.far_end[edge];
  mark_slacks_stale(sink);
  queue_forward(sink);
}

// The arrival fold over the block's input connections, from their current candidates.
int IncrementalUpdate::refold_arrival(int position) {
  const PassEdges<ForwardStep>& pass = subject_.graph.forward;
  TimingValues& values = subject_.values;
  const int b = subject_.graph.block_at_position[position];
  float arrival = 0.0f;
  int paths = 1, most = 0;
  for (int i = pass.far_begin[b]; i < pass.far_begin[b + 1]; ++i) {
    const int e = pass.far_edges[i];
    const int s = pass.step_of(e);
    const ForwardStep& step = pass.steps[s];
    const int offered =
        step.launches ? 1 : values.records[step.block].arrival.num_paths_from_sources;
    fold_arrival(arrival, paths, most,
                 values.pin_arrival_time[step.first_slot + (e - pass.begin(s))], offered);
  }
  ArrivalState& state = values.records[position].arrival;
  const int changed = (same_bits(arrival, state.arrival_time) ? 0 : kTimeChanged) |
                      (paths == state.num_paths_from_sources ? 0 : kPathsChanged);
  state.arrival_time = arrival;
  state.num_paths_from_sources = paths;
  state.most_paths = most;
  values.forward_most_paths.mark(position);
  if (changed & kTimeChanged)
    queue_backward(position);
  return changed;
}

// The frame of an update of either pass: `seed(edge)` for each connection that changed kind,
// then `refold(work_left)` folds the queued blocks again in step order as long as the work the
// budget grants lasts. False, with the queue emptied, where the work ran out.
template <class Step, class Seed, class Refold>
bool IncrementalUpdate::run_update(UpdateBudget& budget, UpdateQueue& queue,
                                   const std::vector<Step>& steps, int64_t full,
                                   const std::vector<int>& changed, Seed&& seed, Refold&& refold) {
  const int64_t granted = budget.next(full);
  if (granted < 0)
    return false;
  int64_t work_left = granted - static_cast<int64_t>(changed.size());
  if (work_left < 0) {
    budget.failed();
    return false;
  }
  for (int e : changed)
    seed(e);
  if (!refold(work_left)) {
    queue.clear([&](int s) { return steps[s].block; });
    budget.failed();
    return false;
  }
  budget.succeeded(granted - work_left);
  return true;
}

// The blocks queued without a step, once every step is done.
template <class Fold> void IncrementalUpdate::fold_after_steps(UpdateQueue& queue, Fold&& fold) {
  for (int position : queue.after_steps) {
    queue.pending[position] = 0;
    fold(position);
  }
  queue.after_steps.clear();
}

bool IncrementalUpdate::forward(const NetDelays& delay, ForwardResult& result) {
  const PassEdges<ForwardStep>& pass = subject_.graph.forward;
  if (!run_update(
          forward_budget_, forward_queue_, pass.steps, full_budget(pass.num_edges, uses_.forward),
          subject_.values.forward_changed_edges, [&](int e) { update_forward_edge(e, delay); },
          [&](int64_t& work_left) { return refold_forward(delay, work_left); }))
    return false;
  fold_after_steps(forward_queue_, [&](int position) { refold_arrival(position); });
  result = gather_forward_result(subject_, delay);
  return true;
}

// The queued blocks in step order, each passing on what changed; false when the work ran out.
bool IncrementalUpdate::refold_forward(const NetDelays& delay, int64_t& work_left) {
  const PassEdges<ForwardStep>& pass = subject_.graph.forward;
  UpdateQueue& queue = forward_queue_;
  while (!queue.steps.empty() && work_left >= 0) {
    const int s = queue.take_step(pass.steps);
    const ForwardStep& step = pass.steps[s];
    const int changed = refold_arrival(step.block);
    const int begin = pass.begin(s);
    for (int e = begin; e < step.edges_end; ++e) {
      if (changed & kTimeChanged)
        update_forward_edge(e, delay);
      if (changed & kPathsChanged)
        queue_forward(pass.far_end[e]);
    }
    work_left -= step.edges_end - begin + 1;
  }
  return work_left >= 0;
}

void IncrementalUpdate::queue_backward(int position) {
  const PassEdges<BackwardStep>& pass = subject_.graph.backward;
  const int s = pass.step_of_block[subject_.graph.block_at_position[position]];
  // A sink offers its inputs the critical delay and one path whatever its fan-out asks.
  backward_queue_.add(position, s >= 0 && !pass.steps[s].is_sink ? s : -1);
}

// The required fold over the driver's fan-out, from the current values of the blocks it drives.
bool IncrementalUpdate::refold_required(int position, const NetDelays& delay,
                                        float critical_delay) {
  const PassEdges<BackwardStep>& pass = subject_.graph.backward;
  TimingValues& values = subject_.values;
  const int b = subject_.graph.block_at_position[position];
  const float arrival = values.records[position].arrival.arrival_time;
  float required = critical_delay;
  int paths = 1, most = 0;
  for (int i = pass.far_begin[b]; i < pass.far_begin[b + 1]; ++i) {
    const int e = pass.far_edges[i];
    const BackwardStep& step = pass.steps[pass.step_of(e)];
    const RequiredState& to = values.records[step.block].required;
    const int code = values.backward_code[e];
    const float asked = required_through(delay, code & (kLocalBit | kLaunchBit), to.required_time);
    const int offered = step.is_sink ? 1 : to.num_paths_to_sinks;
    fold_required(required, paths, most, arrival, asked,
                  required_cap(code & TimingGraph::kSinkBit, asked), offered);
  }
  RequiredState& state = values.records[position].required;
  const bool time_changed = !same_bits(required, state.required_time);
  const bool changed = time_changed || paths != state.num_paths_to_sinks;
  state.required_time = required;
  state.num_paths_to_sinks = paths;
  state.most_paths = most;
  values.backward_most_paths.mark(position);
  if (time_changed)
    mark_slacks_stale(position);
  return changed;
}

bool IncrementalUpdate::backward(const NetDelays& delay, float critical_delay, int& max_paths) {
  if (!subject_.graph.required_times_final || !same_bits(critical_delay, previous_critical_delay_))
    return false;
  const PassEdges<BackwardStep>& pass = subject_.graph.backward;
  if (!run_update(
          backward_budget_, backward_queue_, pass.steps,
          full_budget(pass.num_edges, uses_.backward), subject_.values.backward_changed_edges,
          [&](int e) { queue_backward(pass.far_end[e]); },
          [&](int64_t& work_left) { return refold_backward(delay, critical_delay, work_left); }))
    return false;
  fold_after_steps(backward_queue_,
                   [&](int position) { refold_required(position, delay, critical_delay); });
  update_slacks();
  TimingValues& values = subject_.values;
  max_paths = values.backward_most_paths.largest(
      values.records.size(), [&](size_t p) { return values.records[p].required.most_paths; });
  return true;
}

bool IncrementalUpdate::refold_backward(const NetDelays& delay, float critical_delay,
                                        int64_t& work_left) {
  const PassEdges<BackwardStep>& pass = subject_.graph.backward;
  UpdateQueue& queue = backward_queue_;
  while (!queue.steps.empty() && work_left >= 0) {
    const int s = queue.take_step(pass.steps);
    const BackwardStep& step = pass.steps[s];
    work_left -= fan_out_of(step.block) + 1;
    if (!refold_required(step.block, delay, critical_delay))
      continue;
    for (int e = pass.begin(s); e < step.edges_end; ++e)
      queue_backward(pass.far_end[e]);
  }
  return work_left >= 0;
}

void IncrementalUpdate::drop_backward_updates() {
  backward_queue_.clear([this](int s) { return subject_.graph.backward.steps[s].block; });
  for (int position : stale_slack_positions_)
    slacks_stale_[position] = 0;
  stale_slack_positions_.clear();
  std::fill(subject_.values.slack_chunk_stale.begin(), subject_.values.slack_chunk_stale.end(), 1);
}

void IncrementalUpdate::mark_slacks_stale(int position) {
  if (slacks_stale_[position])
    return;
  slacks_stale_[position] = 1;
  stale_slack_positions_.push_back(position);
}

void IncrementalUpdate::update_slacks() {
  const TimingGraph& graph = subject_.graph;
  TimingValues& values = subject_.values;
  for (int position : stale_slack_positions_) {
    slacks_stale_[position] = 0;
    const int b = graph.block_at_position[position];
    const int first = graph.inputs.begin[b], end = graph.inputs.begin[b + 1];
    if (first == end)
      continue;
    RequiredState& state = values.records[position].required;
    state.smallest_slack = take_slacks(values, graph, first, end, state.required_time);
    for (int c = first / kChunk; c <= (end - 1) / kChunk; ++c)
      values.slack_chunk_stale[c] = 1;
  }
  stale_slack_positions_.clear();
}

} // namespace ploxen

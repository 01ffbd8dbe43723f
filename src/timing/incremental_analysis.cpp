// Updating the previous analysis instead of sweeping the whole netlist again.
//
// Every value a pass leaves at a block is a fold over the block's connections in the order the
// pass meets them: a sink's arrival time and path count over its input connections in forward
// edge order, a driver's required time and path count over its fan-out in backward edge order.
// Folding one block again from the current values at the other ends of its connections gives
// exactly what the sweep would give, provided those values are final; taking the blocks in the
// pass's own step order sees to that. So an update folds again the blocks whose connections
// changed (a connection that joined or left a cluster, a driver or sink whose values changed),
// and goes on from each block whose values changed to the far ends of its connections.
//
// The values an analysis reports that the sweeps gather in their order (the critical delay and
// block, the delay sum, the count of smallest slacks) are gathered again over chunks of entries,
// each with a summary that tells when the whole chunk cannot change the result.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "timing/pass_arithmetic.h"
#include "timing/single_precision_sum.h"
#include "timing/timing_engine.h"

namespace ploxen {

using namespace timing_arithmetic;

namespace {

bool same_bits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool same_delays(const TimingDelays& a, const TimingDelays& b) {
  return same_bits(a.block_delay, b.block_delay) &&
         same_bits(a.inter_cluster_net_delay, b.inter_cluster_net_delay) &&
         same_bits(a.intra_cluster_net_delay, b.intra_cluster_net_delay);
}

size_t chunks_for(size_t entries, size_t chunk) {
  return (entries + chunk - 1) / chunk;
}

// What a fold reports back: whether the block's values changed.
constexpr int kTimeChanged = 1;
constexpr int kPathsChanged = 2;

} // namespace

void TimingEngine::load_update_lists() {
  num_forward_edges_ = forward_steps_.empty() ? 0 : forward_steps_.back().edges_end;
  forward_edge_step_.resize(num_forward_edges_);
  for (size_t s = 0; s < forward_steps_.size(); ++s) {
    for (int e = step_begin(forward_steps_, static_cast<int>(s)); e < forward_steps_[s].edges_end;
         ++e)
      forward_edge_step_[e] = static_cast<int>(s);
  }
  forward_edge_arrival_.assign(num_forward_edges_, 0.0f);
  const int num_backward_edges = backward_steps_.empty() ? 0 : backward_steps_.back().edges_end;
  backward_edge_step_.resize(num_backward_edges);
  for (size_t s = 0; s < backward_steps_.size(); ++s) {
    for (int e = step_begin(backward_steps_, static_cast<int>(s)); e < backward_steps_[s].edges_end;
         ++e)
      backward_edge_step_[e] = static_cast<int>(s);
  }
  edge_chunks_.assign(chunks_for(num_forward_edges_, kChunk), EdgeChunk{});
  edge_chunk_stale_.assign(edge_chunks_.size(), 1);
  slack_chunks_.assign(chunks_for(input_slack_.size(), kChunk), SlackChunk{});
  slack_chunk_stale_.assign(slack_chunks_.size(), 1);
  const size_t num_positions = block_at_position_.size();
  for (PathCountMaxima* maxima : {&forward_most_paths_, &backward_most_paths_}) {
    maxima->most.assign(chunks_for(num_positions, kChunk), 0);
    maxima->stale.assign(maxima->most.size(), 1);
  }
  forward_queue_.pending.assign(num_positions, 0);
  backward_queue_.pending.assign(num_positions, 0);
  slacks_stale_.assign(num_positions, 0);
}

// The delays are fixed for a run, but an analysis under other delays starts afresh.
bool TimingEngine::can_update(const TimingDelays& delays) const {
  return analysed_ && same_delays(delays, analysed_delays_);
}

void TimingEngine::forget_changes() {
  forward_changed_edges_.clear();
  backward_changed_edges_.clear();
}

void TimingEngine::queue_forward(int position) {
  const int s = forward_step_of_block_[block_at_position_[position]];
  // A launching block passes on nothing of its own values, so it can wait for the end.
  forward_queue_.add(position, s >= 0 && !forward_steps_[s].launches ? s : -1);
}

// A connection's candidate arrival, from the driver's current values; it is worked out again
// whenever those change, so a driver that is still to be folded again does no harm here.
void TimingEngine::update_forward_edge(int edge, const TimingDelays& delays) {
  const int s = forward_edge_step_[edge];
  const ForwardStep& step = forward_steps_[s];
  const float arrival =
      candidate_arrival(NetDelays(delays), delays.block_delay, step.launches, forward_local_[edge],
                        records_[step.block].arrival.arrival_time);
  if (same_bits(arrival, forward_edge_arrival_[edge]))
    return;
  forward_edge_arrival_[edge] = arrival;
  pin_arrival_time_[step.first_slot + (edge - step_begin(forward_steps_, s))] = arrival;
  edge_chunk_stale_[edge / kChunk] = 1;
  const int sink = forward_sinks_[edge];
  mark_slacks_stale(sink);
  queue_forward(sink);
}

// The sink's arrival time and path count from its input connections, met in forward edge order
// and compared as the sweep compares them, starting from the reset values.
int TimingEngine::refold_arrival(int position) {
  const int b = block_at_position_[position];
  float arrival = 0.0f;
  int paths = 1, most = 0;
  for (int i = forward_in_begin_[b]; i < forward_in_begin_[b + 1]; ++i) {
    const int e = forward_in_[i];
    const ForwardStep& step = forward_steps_[forward_edge_step_[e]];
    const int offered = step.launches ? 1 : records_[step.block].arrival.num_paths_from_sources;
    const float candidate = forward_edge_arrival_[e];
    const bool tie = std::fabs(arrival - static_cast<double>(candidate)) < kTolerance;
    paths = merged_paths(tie, candidate > arrival, paths, offered);
    most = std::max(most, paths);
    arrival = std::max(arrival, candidate);
  }
  ArrivalState& state = records_[position].arrival;
  const int changed = (same_bits(arrival, state.arrival_time) ? 0 : kTimeChanged) |
                      (paths == state.num_paths_from_sources ? 0 : kPathsChanged);
  state.arrival_time = arrival;
  state.num_paths_from_sources = paths;
  state.most_paths = most;
  forward_most_paths_.mark(position);
  if (changed & kTimeChanged)
    queue_backward(position);
  return changed;
}

// A sweep by a team of 8 threads takes about a third of the time of one by a single thread.
int64_t TimingEngine::update_budget(int64_t connections, LevelSweep sweep) {
  const int gain = sweep == LevelSweep::used ? std::max(1, sweep_threads() * 3 / 8) : 1;
  return connections / (kUpdateShareOfSweep * gain);
}

// Where the clustering changed so much that the update would cost more than a sweep, it gives up
// (false) and leaves the analysis to the sweeps, which overwrite everything it did; it gives up
// sooner, or does not start, where recent updates say it would (update_budget.h).

bool TimingEngine::update_forward(const TimingDelays& delays, ForwardResult& result) {
  const int64_t budget =
      forward_budget_.next(update_budget(num_forward_edges_, forward_by_levels_));
  if (budget < 0)
    return false;
  int64_t work_left = budget - static_cast<int64_t>(forward_changed_edges_.size());
  if (work_left < 0) {
    forward_budget_.failed();
    return false;
  }
  for (int e : forward_changed_edges_)
    update_forward_edge(e, delays);
  UpdateQueue& queue = forward_queue_;
  while (!queue.steps.empty() && work_left >= 0) {
    std::pop_heap(queue.steps.begin(), queue.steps.end(), std::greater<int>());
    const int s = queue.steps.back();
    queue.steps.pop_back();
    const ForwardStep& step = forward_steps_[s];
    queue.pending[step.block] = 0;
    const int changed = refold_arrival(step.block);
    const int begin = step_begin(forward_steps_, s);
    for (int e = begin; e < step.edges_end; ++e) {
      if (changed & kTimeChanged)
        update_forward_edge(e, delays);
      if (changed & kPathsChanged)
        queue_forward(forward_sinks_[e]);
    }
    work_left -= step.edges_end - begin + 1;
  }
  if (work_left < 0) {
    drop_forward_updates();
    forward_budget_.failed();
    return false;
  }
  forward_budget_.succeeded(budget - work_left);
  for (int position : queue.after_steps) {
    queue.pending[position] = 0;
    refold_arrival(position);
  }
  queue.after_steps.clear();
  result = fold_forward_edges(delays);
  return true;
}

void TimingEngine::drop_forward_updates() {
  forward_queue_.clear([this](int s) { return forward_steps_[s].block; });
}

// The critical delay and block, the delay sum and the largest path count, as the sweep gathers
// them. A chunk whose latest arrival cannot raise the critical delay holds no arrival that can,
// and a chunk that keeps the delay sum within one power of two adds a whole number of spacings
// for each kind of connection.
TimingEngine::ForwardResult TimingEngine::fold_forward_edges(const TimingDelays& delays) {
  const double bd = delays.block_delay;
  const NetDelays net_delay(delays);
  SinglePrecisionSum delay_sum(bd + net_delay.of[0], bd + net_delay.of[1]);
  ForwardResult result;
  int critical_position = -1;
  for (size_t c = 0; c < edge_chunks_.size(); ++c) {
    const int begin = static_cast<int>(c) * kChunk;
    const int end = std::min(begin + kChunk, num_forward_edges_);
    EdgeChunk& chunk = edge_chunks_[c];
    if (edge_chunk_stale_[c]) {
      float latest = -std::numeric_limits<float>::infinity();
      for (int e = begin; e < end; ++e)
        latest = forward_edge_arrival_[e] > latest ? forward_edge_arrival_[e] : latest;
      chunk.latest = latest;
      edge_chunk_stale_[c] = 0;
    }
    const int64_t count[2] = {end - begin - chunk.local, chunk.local};
    if (!delay_sum.add_many(count)) {
      for (int e = begin; e < end; ++e)
        delay_sum.add(forward_local_[e]);
    }
    if (!raises_critical_delay(chunk.latest, result.critical_delay))
      continue;
    for (int e = begin; e < end; ++e) {
      const float arrival = forward_edge_arrival_[e];
      if (raises_critical_delay(arrival, result.critical_delay)) {
        result.critical_delay = arrival;
        critical_position = forward_sinks_[e];
      }
    }
  }
  if (critical_position >= 0)
    result.critical_block = block_at_position_[critical_position];
  result.delay_sum = delay_sum.value();
  result.connections = num_forward_edges_;
  result.max_paths = forward_most_paths_.largest(
      records_.size(), [&](size_t p) { return records_[p].arrival.most_paths; });
  return result;
}

void TimingEngine::queue_backward(int position) {
  const int s = backward_step_of_block_[block_at_position_[position]];
  // A sink offers its inputs the critical delay and one path whatever its fan-out asks.
  backward_queue_.add(position, s >= 0 && !backward_steps_[s].is_sink ? s : -1);
}

// The driver's required time and path count from its fan-out, met in backward edge order. The
// path-count tie test is against the driver's arrival time, as in the sweep; a sink keeps the
// critical delay.
bool TimingEngine::refold_required(int position, const TimingDelays& delays, float critical_delay) {
  const int b = block_at_position_[position];
  const double bd = delays.block_delay;
  const NetDelays net_delay(delays);
  const float arrival = records_[position].arrival.arrival_time;
  float required = critical_delay;
  int paths = 1, most = 0;
  for (int i = backward_out_begin_[b]; i < backward_out_begin_[b + 1]; ++i) {
    const int e = backward_out_[i];
    const BackwardStep& step = backward_steps_[backward_edge_step_[e]];
    const RequiredState& to = records_[step.block].required;
    const int code = backward_code_[e];
    const float asked = required_through(net_delay, bd, code & kLocalBit, to.required_time);
    const int offered = step.is_sink ? 1 : to.num_paths_to_sinks;
    const bool tie = std::fabs(arrival - static_cast<double>(asked)) < kTolerance;
    paths = merged_paths(tie, asked < required, paths, offered);
    most = std::max(most, paths);
    if (!(code & kSinkBit))
      required = std::min(required, asked);
  }
  RequiredState& state = records_[position].required;
  const bool time_changed = !same_bits(required, state.required_time);
  const bool changed = time_changed || paths != state.num_paths_to_sinks;
  state.required_time = required;
  state.num_paths_to_sinks = paths;
  state.most_paths = most;
  backward_most_paths_.mark(position);
  if (time_changed)
    mark_slacks_stale(position);
  return changed;
}

// Like the forward update, it gives up (false) where a sweep would cost less, and the sweep then
// overwrites everything it did.
bool TimingEngine::update_backward(const TimingDelays& delays, float critical_delay) {
  const int64_t budget = backward_budget_.next(
      update_budget(static_cast<int64_t>(backward_edge_step_.size()), backward_by_levels_));
  if (budget < 0)
    return false;
  int64_t work_left = budget - static_cast<int64_t>(backward_changed_edges_.size());
  if (work_left < 0) {
    backward_budget_.failed();
    return false;
  }
  for (int e : backward_changed_edges_)
    queue_backward(backward_drivers_[e]);
  UpdateQueue& queue = backward_queue_;
  while (!queue.steps.empty() && work_left >= 0) {
    std::pop_heap(queue.steps.begin(), queue.steps.end(), std::greater<int>());
    const int s = queue.steps.back();
    queue.steps.pop_back();
    const BackwardStep& step = backward_steps_[s];
    queue.pending[step.block] = 0;
    work_left -= fan_out_of(step.block) + 1;
    if (!refold_required(step.block, delays, critical_delay))
      continue;
    for (int e = step_begin(backward_steps_, s); e < step.edges_end; ++e)
      queue_backward(backward_drivers_[e]);
  }
  if (work_left < 0) {
    backward_budget_.failed();
    return false;
  }
  backward_budget_.succeeded(budget - work_left);
  for (int position : queue.after_steps) {
    queue.pending[position] = 0;
    refold_required(position, delays, critical_delay);
  }
  queue.after_steps.clear();
  return true;
}

// After a whole backward sweep nothing is left to update: every slack has been taken again.
void TimingEngine::drop_backward_updates() {
  backward_queue_.clear([this](int s) { return backward_steps_[s].block; });
  for (int position : stale_slack_positions_)
    slacks_stale_[position] = 0;
  stale_slack_positions_.clear();
  std::fill(slack_chunk_stale_.begin(), slack_chunk_stale_.end(), 1);
}

int TimingEngine::largest_backward_paths() {
  return backward_most_paths_.largest(records_.size(),
                                      [&](size_t p) { return records_[p].required.most_paths; });
}

void TimingEngine::mark_slacks_stale(int position) {
  if (slacks_stale_[position])
    return;
  slacks_stale_[position] = 1;
  stale_slack_positions_.push_back(position);
}

void TimingEngine::update_slacks() {
  for (int position : stale_slack_positions_) {
    slacks_stale_[position] = 0;
    const int b = block_at_position_[position];
    const int first = timing_input_begin_[b], end = timing_input_begin_[b + 1];
    if (first == end)
      continue;
    RequiredState& state = records_[position].required;
    state.smallest_slack = take_slacks(first, end, state.required_time);
    for (int c = first / kChunk; c <= (end - 1) / kChunk; ++c)
      slack_chunk_stale_[c] = 1;
  }
  stale_slack_positions_.clear();
}

void TimingEngine::refresh_slack_chunk(size_t c) {
  const size_t begin = c * kChunk;
  const size_t end = std::min(begin + kChunk, input_slack_.size());
  SlackChunk chunk{std::numeric_limits<float>::infinity(), 0.0f, 0};
  for (size_t i = begin; i < end; ++i) {
    const float slack = input_slack_[i];
    chunk.smallest = slack < chunk.smallest ? slack : chunk.smallest;
    chunk.largest = std::max(chunk.largest, slack);
    chunk.zeros += slack == 0.0f;
  }
  slack_chunks_[c] = chunk;
  slack_chunk_stale_[c] = 0;
}

// The count of smallest slacks depends on the order the slacks are met in: block order. Every
// slack is zero, at least the tolerance, or not a number. A chunk whose smallest slack neither
// ties with nor undercuts the current smallest holds no slack that does; once the smallest has
// reached zero nothing can replace it, and what is left is to count the zeros.
TimingEngine::SlackResult TimingEngine::summarize_slacks() {
  constexpr ptrdiff_t kChunksWorthATeam = 4096;
  if (sweep_threads() > 1 &&
      std::count(slack_chunk_stale_.begin(), slack_chunk_stale_.end(), 1) >= kChunksWorthATeam) {
    // In runs of chunks to whichever thread comes for them, so that none waits for one held up.
    constexpr size_t kChunksAtATime = 1024;
    std::atomic<size_t> next{0};
    auto refresh = [&](int) {
      for (size_t first; (first = next.fetch_add(kChunksAtATime)) < slack_chunks_.size();) {
        const size_t end = std::min(first + kChunksAtATime, slack_chunks_.size());
        for (size_t c = first; c < end; ++c) {
          if (slack_chunk_stale_[c])
            refresh_slack_chunk(c);
        }
      }
    };
    sweep_team().run_with_any(refresh);
  }
  SlackResult result;
  for (size_t c = 0; c < slack_chunks_.size(); ++c) {
    if (slack_chunk_stale_[c])
      refresh_slack_chunk(c);
    const SlackChunk& chunk = slack_chunks_[c];
    result.largest = std::max(result.largest, chunk.largest);
    if (result.smallest == 0.0f) {
      result.num_smallest += chunk.zeros;
      continue;
    }
    if (!(std::fabs(static_cast<double>(chunk.smallest) - result.smallest) < kTolerance ||
          chunk.smallest < result.smallest))
      continue;
    const size_t end = std::min((c + 1) * kChunk, input_slack_.size());
    for (size_t i = c * kChunk; i < end; ++i) {
      const float slack = input_slack_[i];
      const bool tie = std::fabs(static_cast<double>(slack) - result.smallest) < kTolerance;
      result.num_smallest += tie;
      if (!tie && slack < result.smallest) {
        result.smallest = slack;
        result.num_smallest = 1;
      }
    }
  }
  return result;
}

} // namespace ploxen

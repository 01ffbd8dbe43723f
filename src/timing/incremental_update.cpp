// Every value a pass leaves at a block is a fold over the block's connections in the order the
// pass meets them: a sink's arrival time and path count over its input connections in forward
// edge order, a driver's required time and path count over its fan-out in backward edge order.
// Folding one block again from the current values at the other ends of its connections gives
// exactly what the sweep would give, provided those values are final; walking the blocks in level
// order sees to that. So an update marks the blocks whose connections changed (a connection that
// changed kind, a driver or sink whose values changed), folds the marked blocks in one walk, and
// from each block whose values changed marks the far ends of its connections, which lie ahead.
//
// The folds are those of delay_model.h, reading each connection's kind from the clusters in the
// two ends' records as the level sweeps do; the figures gathered in order (the critical delay,
// the delay sum, the largest path counts, the slack counts) are then gathered again over the
// chunks that something marked stale.
#include "timing/incremental_update.h"

#include <algorithm>
#include <bit>

namespace ploxen {

using namespace timing_arithmetic;

namespace {

bool same_bits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

} // namespace

IncrementalUpdate::IncrementalUpdate(const PassSubject& subject) : subject_(subject) {
  slacks_stale_.assign(subject.graph.num_positions(), 0);
}

void IncrementalUpdate::lay_out() {
  if (laid_out_)
    return;
  laid_out_ = true;
  forward_order_ = forward_update_order(subject_.graph);
  if (subject_.graph.required_times_final)
    backward_order_ = backward_update_order(subject_.graph);
}

// A connection's candidate arrival, from its driver's current values; where it changed, its pin
// is written again and the sink is to be folded again.
void IncrementalUpdate::update_forward_edge(int edge, int s, const NetDelays& delay) {
  const PassEdges<ForwardStep>& pass = subject_.graph.forward;
  TimingValues& values = subject_.values;
  const ForwardStep& step = pass.steps[s];
  const float arrival =
      candidate_arrival(delay, values.forward_kind[edge], values.arrivals[step.block].arrival_time);
  float& pin_arrival = values.pin_arrival_time[subject_.graph.forward_edge_slot(edge, s)];
  if (same_bits(arrival, pin_arrival))
    return;
  pin_arrival = arrival;
  values.edge_chunk_stale[edge / kChunk] = 1;
  const int sink = pass.far_end[edge];
  mark_slacks_stale(sink);
  forward_order_.mark(sink);
}

bool IncrementalUpdate::forward(const NetDelays& delay, ForwardResult& result) {
  folded_ = 0;
  arrivals_changed_ = 0;
  const PassEdges<ForwardStep>& pass = subject_.graph.forward;
  for (const int e : subject_.values.forward_changed_edges)
    update_forward_edge(e, pass.step_of(e), delay);
  forward_order_.walk([&](int place) { refold_arrival(place, delay); },
                      [&](int place) { fetch_for_fold(forward_order_, place); });
  result = gather_forward_result(subject_, delay);
  return true;
}

// The arrival fold over the block's input connections. A launching block passes on nothing of
// its own values; any other passes on its arrival time through its connections' candidates and
// its path count to the blocks they reach.
void IncrementalUpdate::refold_arrival(int place, const NetDelays& delay) {
  ++folded_;
  const TimingGraph& graph = subject_.graph;
  TimingValues& values = subject_.values;
  std::vector<ArrivalState>& records = values.arrivals;
  const int position = forward_order_.position_at[place];
  ArrivalState& state = records[position];
  const int cluster = state.cluster;
  float arrival = 0.0f;
  int paths = 1, most = 0;
  const uint32_t* pulls = forward_order_.pulls.data();
  for (int i = forward_order_.pulls_begin(place); i < forward_order_.pulls_end[place]; ++i) {
    const int driver = static_cast<int>(pulls[i] >> UpdateOrder::kShift);
    const bool launches = pulls[i] & UpdateOrder::kConstantBit;
    const ArrivalState& from = records[driver];
    const float driver_arrival = launches ? 0.0f : from.arrival_time;
    const int offered = launches ? 1 : from.num_paths_from_sources;
    const int kind = kind_of(is_local(from.cluster, cluster), launches);
    fold_arrival(arrival, paths, most, candidate_arrival(delay, kind, driver_arrival), offered);
  }
  const bool time_changed = !same_bits(arrival, state.arrival_time);
  const bool paths_changed = paths != state.num_paths_from_sources;
  state.arrival_time = arrival;
  state.num_paths_from_sources = paths;
  state.most_paths = most;
  values.forward_most_paths.mark(position);
  // The path-count tie of the required fold compares with the block's own arrival time.
  arrivals_changed_ += time_changed;
  if (time_changed && graph.required_times_final)
    backward_order_.mark(position);
  if (!time_changed && !paths_changed)
    return;
  const int s = forward_order_.passing_step[place];
  if (s < 0)
    return;
  for (int e = graph.forward.begin(s); e < graph.forward.steps[s].edges_end; ++e) {
    if (time_changed)
      update_forward_edge(e, s, delay);
    if (paths_changed)
      forward_order_.mark(graph.forward.far_end[e]);
  }
}

void IncrementalUpdate::keep_arrivals() {
  const std::vector<ArrivalState>& records = subject_.values.arrivals;
  kept_arrivals_.resize(records.size());
  for (size_t p = 0; p < records.size(); ++p)
    kept_arrivals_[p] = records[p].arrival_time;
}

// A pin's arrival is its driver's candidate: it changes only where the driver's arrival time
// changed (and the driver does not launch) or the connection changed kind. The sweep wrote every
// pin again; marking a pin whose candidate came out the same only takes its slack again.
void IncrementalUpdate::mark_swept_changes(bool for_backward) {
  const TimingGraph& graph = subject_.graph;
  const std::vector<ArrivalState>& records = subject_.values.arrivals;
  const bool marking = for_backward && graph.required_times_final;
  arrivals_changed_ = 0;
  for (size_t p = 0; p < records.size(); ++p) {
    if (same_bits(kept_arrivals_[p], records[p].arrival_time))
      continue;
    ++arrivals_changed_;
    if (marking)
      backward_order_.mark(static_cast<int>(p));
  }
  if (!marking)
    return;
  for (int edge = 0; const ForwardStep& step : graph.forward.steps) {
    const bool changed =
        !step.launches && !same_bits(kept_arrivals_[step.block], records[step.block].arrival_time);
    for (; edge < step.edges_end; ++edge) {
      if (changed)
        mark_slacks_stale(graph.forward.far_end[edge]);
    }
  }
  for (const int e : subject_.values.forward_changed_edges)
    mark_slacks_stale(graph.forward.far_end[e]);
}

bool IncrementalUpdate::backward_applies(float critical_delay) const {
  return subject_.graph.required_times_final && same_bits(critical_delay, previous_critical_delay_);
}

bool IncrementalUpdate::backward(const NetDelays& delay, float critical_delay, int& max_paths) {
  folded_ = 0;
  const PassEdges<BackwardStep>& pass = subject_.graph.backward;
  for (const int e : subject_.values.backward_changed_edges)
    backward_order_.mark(pass.far_end[e]);
  backward_order_.walk([&](int place) { refold_required(place, delay, critical_delay); },
                       [&](int place) { fetch_for_fold(backward_order_, place); });
  update_slacks();
  TimingValues& values = subject_.values;
  max_paths = values.backward_most_paths.largest(
      values.requireds.size(), [&](size_t p) { return values.requireds[p].most_paths; });
  return true;
}

// The required fold over the driver's fan-out. A sink offers the critical delay and one path
// whatever its fan-out asks, so only another block passes its changes on to its drivers.
void IncrementalUpdate::refold_required(int place, const NetDelays& delay, float critical_delay) {
  ++folded_;
  const TimingGraph& graph = subject_.graph;
  TimingValues& values = subject_.values;
  std::vector<RequiredState>& records = values.requireds;
  const int position = backward_order_.position_at[place];
  const int b = graph.block_at_position[position];
  RequiredState& state = records[position];
  const float arrival = values.arrivals[position].arrival_time;
  const int cluster = state.cluster;
  const bool launches = graph.is_source[b] != 0;
  const bool is_sink = graph.is_sink[b] != 0;
  float required = critical_delay;
  int paths = 1, most = 0;
  const uint32_t* pulls = backward_order_.pulls.data();
  for (int i = backward_order_.pulls_begin(place); i < backward_order_.pulls_end[place]; ++i) {
    const RequiredState& to = records[pulls[i] >> UpdateOrder::kShift];
    const bool constant = pulls[i] & UpdateOrder::kConstantBit;
    const float offered_required = constant ? critical_delay : to.required_time;
    const int offered_paths = constant ? 1 : to.num_paths_to_sinks;
    const int kind = kind_of(is_local(cluster, to.cluster), launches);
    const float asked = required_through(delay, kind, offered_required);
    fold_required(required, paths, most, arrival, asked, required_cap(is_sink, asked),
                  offered_paths);
  }
  const bool time_changed = !same_bits(required, state.required_time);
  const bool changed = time_changed || paths != state.num_paths_to_sinks;
  state.required_time = required;
  state.num_paths_to_sinks = paths;
  state.most_paths = most;
  values.backward_most_paths.mark(position);
  if (time_changed)
    mark_slacks_stale(position);
  const int s = backward_order_.passing_step[place];
  if (!changed || s < 0)
    return;
  for (int e = graph.backward.begin(s); e < graph.backward.steps[s].edges_end; ++e)
    backward_order_.mark(graph.backward.far_end[e]);
}

// The block's record and those at the far ends of its connections are anywhere among the
// records: they are asked for a word of marks ahead.
void IncrementalUpdate::fetch_for_fold(const UpdateOrder& order, int place) const {
  const TimingValues& values = subject_.values;
  const int position = order.position_at[place];
  __builtin_prefetch(&values.arrivals[position]);
  if (&order == &forward_order_) {
    for (int i = order.pulls_begin(place); i < order.pulls_end[place]; ++i)
      __builtin_prefetch(&values.arrivals[order.pulls[i] >> UpdateOrder::kShift]);
    return;
  }
  __builtin_prefetch(&values.requireds[position]);
  for (int i = order.pulls_begin(place); i < order.pulls_end[place]; ++i)
    __builtin_prefetch(&values.requireds[order.pulls[i] >> UpdateOrder::kShift]);
}

void IncrementalUpdate::drop_backward_updates() {
  backward_order_.clear();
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
    values.smallest_slack[position] =
        take_slacks(values, graph, first, end, values.requireds[position].required_time);
    for (int c = first / kChunk; c <= (end - 1) / kChunk; ++c)
      values.slack_chunk_stale[c] = 1;
  }
  stale_slack_positions_.clear();
}

} // namespace ploxen

// The sweeps run hundreds of times over hundreds of thousands of edges, and what bounds them is
// the work per edge, so whatever can be is worked out once per step, and the updates are written
// without jumps (branch_free.h). The folds are those of delay_model.h, with the fold's state in
// the far end's record.
//
// A per-step value is kept as the float it is and widened where it is compared: GCC 12 at -O2
// and above has been seen to keep the unrounded double of a pair of such values, built in one
// go, in place of the widened floats.
#include "timing/step_order_sweep.h"

#include <algorithm>
#include <limits>

namespace ploxen {

using namespace timing_arithmetic;

// A step's driver is settled before its turn (a source launches at 0 whatever reaches it, and
// any other block is queued only once all its inputs have been seen, so nothing reaches it
// later, not even from itself): its candidate arrival depends only on the connection's kind, and
// is worked out once per step.
bool StepOrderSweep::forward(const NetDelays& delay, ForwardResult& out) {
  const TimingGraph& graph = subject_.graph;
  TimingValues& values = subject_.values;
  values.forward_most_paths.mark_all();
  for (ArrivalState& state : values.arrivals)
    state = {0.0f, 1, 0, state.cluster};
  SinglePrecisionSum<kConnectionKinds> delay_sum = connection_delay_sum(delay);
  ForwardResult result;       // a local, which the stores to the records cannot alias
  int critical_position = -1; // none yet: the critical block stays block 0
  const int* sinks = graph.forward.far_end.data();
  const uint8_t* kind_of_edge = values.forward_kind.data();
  ArrivalState* record = values.arrivals.data();
  // Each chunk of edges keeps its latest arrival for the gathering (pass_results.cpp).
  EdgeChunk* chunks = values.edge_chunks.data();
  const size_t num_edges = static_cast<size_t>(graph.forward.num_edges);
  float chunk_latest = -std::numeric_limits<float>::infinity();
  // A step's pin arrivals lie in net order, anywhere: they are asked for a few steps early.
  constexpr size_t kStepsAhead = 12;
  const ForwardStep* steps = graph.forward.steps.data();
  const size_t num_steps = graph.forward.steps.size();
  for (size_t s = 0, edge = 0; s < num_steps; ++s) {
    const ForwardStep& step = steps[s];
    if (s + kStepsAhead < num_steps)
      __builtin_prefetch(&values.pin_arrival_time[steps[s + kStepsAhead].first_slot], 1);
    float arrival_of[kConnectionKinds]; // of the step's two kinds
    int paths = 1;
    if (step.launches) {
      arrival_of[kLaunchBit] = candidate_arrival(delay, kLaunchBit, 0.0f);
      arrival_of[kLaunchBit | kLocalBit] = candidate_arrival(delay, kLaunchBit | kLocalBit, 0.0f);
    } else {
      const ArrivalState from = record[step.block];
      arrival_of[0] = candidate_arrival(delay, 0, from.arrival_time);
      arrival_of[kLocalBit] = candidate_arrival(delay, kLocalBit, from.arrival_time);
      paths = from.num_paths_from_sources;
    }
    float* pin_arrival = &values.pin_arrival_time[step.first_slot];
    for (; edge < static_cast<size_t>(step.edges_end); ++edge, ++pin_arrival) {
      __builtin_prefetch(&record[sinks[edge + TimingGraph::kLookAhead]]);
      const int kind = kind_of_edge[edge];
      delay_sum.add(kind);
      const float arrival = arrival_of[kind];
      ArrivalState& to = record[sinks[edge]];
      fold_arrival(to.arrival_time, to.num_paths_from_sources, to.most_paths, arrival, paths);
      result.max_paths = std::max(result.max_paths, to.num_paths_from_sources);
      *pin_arrival = arrival;
      chunk_latest = arrival > chunk_latest ? arrival : chunk_latest;
      if ((edge + 1) % kChunk == 0 || edge + 1 == num_edges) {
        chunks[edge / kChunk].latest = chunk_latest;
        chunk_latest = -std::numeric_limits<float>::infinity();
      }
      if (raises_critical_delay(arrival, result.critical_delay)) {
        result.critical_delay = arrival;
        critical_position = sinks[edge];
      }
    }
  }
  if (critical_position >= 0)
    result.critical_block = graph.block_at_position[critical_position];
  result.delay_sum = delay_sum.value();
  result.connections = graph.forward.num_edges;
  out = result;
  std::fill(values.edge_chunk_stale.begin(), values.edge_chunk_stale.end(), 0);
  return true;
}

// As in the forward pass, a step's block is normally settled before its turn (a sink never
// changes, and any other block is queued only once all its fan-out has been seen), so its
// required time through a connection is worked out once per step for each kind of connection;
// only an edge from the block to itself (a netlist whose pin lists disagree with its blocks)
// changes it during its turn, and then it is worked out again.
//
// Where the block's required time is final by its turn, its slacks are taken at once: each
// driver's record is at hand, and the arrival at the pin is worked out again from it exactly as
// its forward step did, which is far cheaper than fetching it from the pin's slot. The slacks of
// the other blocks are taken again after the pass.
bool StepOrderSweep::backward(const NetDelays& delay, float critical_delay, int& most_paths) {
  // A step's block lies anywhere among the records (they are in forward order), and so do its
  // slacks (in block order): both are asked for a few steps early.
  constexpr size_t kStepsAhead = 12;
  const TimingGraph& graph = subject_.graph;
  TimingValues& values = subject_.values;
  values.backward_most_paths.mark_all();
  for (RequiredState& state : values.requireds)
    state = {critical_delay, 1, 0, state.cluster};
  constexpr int kKindBits = kLocalBit | kLaunchBit;
  constexpr int kCapBits = kKindBits | TimingGraph::kSinkBit;
  int max_paths = 0; // a local, as in the forward sweep
  const int* drivers = graph.backward.far_end.data();
  const uint8_t* code = values.backward_code.data();
  RequiredState* record = values.requireds.data();
  const ArrivalState* arrival = values.arrivals.data();
  float* smallest_slack_of = values.smallest_slack.data();
  float* slack = values.input_slack.data();
  const BackwardStep* steps = graph.backward.steps.data();
  const size_t num_steps = graph.backward.steps.size();
  for (size_t s = 0, edge = 0; s < num_steps; ++s) {
    const BackwardStep& step = steps[s];
    if (s + kStepsAhead < num_steps) {
      __builtin_prefetch(&record[steps[s + kStepsAhead].block]);
      __builtin_prefetch(&smallest_slack_of[steps[s + kStepsAhead].block], 1);
      __builtin_prefetch(&slack[steps[s + kStepsAhead].first_input], 1);
    }
    float required_of[kConnectionKinds];
    float cap_of[kCapBits + 1]; // by the edge code's kind and sink bits
    int paths;
    float own_required;
    auto settle = [&] {
      const RequiredState to = record[step.block];
      for (int kind = 0; kind < kConnectionKinds; ++kind) {
        required_of[kind] = required_through(delay, kind, to.required_time);
        cap_of[kind] = required_cap(false, required_of[kind]);
        cap_of[kind | TimingGraph::kSinkBit] = required_cap(true, required_of[kind]);
      }
      paths = step.is_sink ? 1 : to.num_paths_to_sinks;
      own_required = to.required_time;
    };
    settle();
    float smallest_slack = std::numeric_limits<float>::infinity();
    for (int input = step.first_input; edge < static_cast<size_t>(step.edges_end);
         ++edge, ++input) {
      __builtin_prefetch(&record[drivers[edge + TimingGraph::kLookAhead]]);
      __builtin_prefetch(&arrival[drivers[edge + TimingGraph::kLookAhead]]);
      const int u = drivers[edge];
      const int edge_code = code[edge];
      const int kind = edge_code & kKindBits;
      RequiredState& from = record[u];
      const float driver_arrival = arrival[u].arrival_time;
      fold_required(from.required_time, from.num_paths_to_sinks, from.most_paths, driver_arrival,
                    required_of[kind], cap_of[edge_code & kCapBits], paths);
      max_paths = std::max(max_paths, from.num_paths_to_sinks);
      if (u == step.block)
        settle();
      slack[input] = connection_slack(delay, kind, driver_arrival, own_required);
      smallest_slack = std::min(smallest_slack, slack[input]);
    }
    smallest_slack_of[step.block] = smallest_slack;
  }
  take_unsettled_slacks(subject_);
  most_paths = max_paths;
  return true;
}

} // namespace ploxen

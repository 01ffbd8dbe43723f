// One complete analysis, as a list of phases: the connection kinds under the clustering, the
// forward pass, the backward pass, the slacks and the figures of the critical-length report.
#include "timing/timing_engine.h"

#include <bit>
#include <chrono>
#include <climits>
#include <memory>
#include <string>

namespace ploxen {

namespace {

bool same_bits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool same_delays(const TimingDelays& a, const TimingDelays& b) {
  return same_bits(a.block_delay, b.block_delay) &&
         same_bits(a.inter_cluster_net_delay, b.inter_cluster_net_delay) &&
         same_bits(a.intra_cluster_net_delay, b.intra_cluster_net_delay) && a.model == b.model;
}

// Below this many connections every forward pass after the first is an update.
constexpr int kConnectionsWorthChoosing = 1 << 18;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Truncation toward zero, with the processor's "integer indefinite" for a value no int holds
// (a conversion the language leaves undefined).
int truncate_to_int(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return INT_MIN;
  return static_cast<int>(value);
}

} // namespace

std::unique_ptr<TimingAnalysis> make_timing_analysis(const Netlist& netlist,
                                                     const ClockNets& is_clock, Console& console) {
  return std::make_unique<TimingEngine>(netlist, is_clock, console);
}

TimingEngine::TimingEngine(const Netlist& netlist, const ClockNets& is_clock, Console& console)
    : console_(console), graph_(netlist, is_clock, console.threads), values_(graph_),
      team_(graph_.backward.num_edges, console.threads), subject_{graph_, values_, team_},
      kinds_(subject_), step_order_(subject_), levels_(subject_, step_order_, level_uses_),
      update_(subject_), criticalities_(subject_), walk_(netlist.num_blocks()) {}

AnalysisSummary TimingEngine::calculate_timing_information(const TimingDelays& delays,
                                                           std::span<const int> cluster_of_block) {
  const auto start = std::chrono::steady_clock::now();
  check_graph();
  const DelayModel& model = model_of(delays);
  const NetDelays delay(delays, model);
  const bool updating = can_update(delays);
  kinds_.refresh(cluster_of_block, analysed_);
  bool changes_marked = false;
  const ForwardResult forward = forward_pass(delay, updating, changes_marked);
  const int sink_sum = sink_arrival_sum();
  const int backward_paths = backward_pass(delay, forward.critical_delay, changes_marked);
  remember(delays, model, forward.critical_delay);
  const SlackResult slacks = gather_slacks(subject_);
  criticalities_.start({true, slacks.largest,
                        static_cast<double>(forward.max_paths) + backward_paths,
                        forward.critical_delay});
  ++counts_.analyses;
  counts_.blocks = static_cast<int64_t>(graph_.num_positions());
  counts_.seconds += seconds_since(start);
  return {forward.critical_block, forward.critical_delay, slacks.num_smallest,
          static_cast<double>(sink_sum) / static_cast<double>(graph_.sinks.size()),
          static_cast<double>(forward.delay_sum) / static_cast<double>(forward.connections)};
}

void TimingEngine::check_graph() const {
  if (graph_.overdiscovered) {
    fail(console_.out,
         "ERROR in distance_from_sources, a block has been discoveredmore times than its "
         "number of inputs warrants\n");
  }
}

const DelayModel& TimingEngine::model_of(const TimingDelays& delays) const {
  const DelayModel* model = find_delay_model(delays.model);
  if (model == nullptr)
    fail(console_.out, "ERROR: no delay model is named " + std::string(delays.model) + "\n");
  return *model;
}

// The delays are fixed for a run, but an analysis under other delays starts afresh.
bool TimingEngine::can_update(const TimingDelays& delays) const {
  return analysed_ && same_delays(delays, analysed_delays_);
}

// The forms in turn: an update of the previous analysis where there is one, else a sweep by
// levels on the team, else the sweep in step order. On a large netlist the forward pass updates
// only where that is expected to cost less than a sweep (forward_form_choice.h). A sweep after a
// previous analysis marks what it changed for the backward update, as an update does, where the
// critical delay stayed and the backward pass can be an update.
ForwardResult TimingEngine::forward_pass(const NetDelays& delay, bool updating,
                                         bool& changes_marked) {
  ForwardResult result;
  changes_marked = updating;
  if (!updating) {
    counted_sweep(counts_.forward, [&] { sweep_forward(delay, result); });
    return result;
  }
  update_.lay_out();
  const bool large = graph_.forward.num_edges >= kConnectionsWorthChoosing;
  const bool try_update =
      forward_updates_ == ForwardUpdates::always ||
      (forward_updates_ == ForwardUpdates::timed && (!large || forward_form_.update_next()));
  const auto start = std::chrono::steady_clock::now();
  if (try_update &&
      counted_update(counts_.forward, [&] { return update_.forward(delay, result); })) {
    forward_form_.updated(seconds_since(start), update_.folded_blocks(),
                          update_.arrivals_changed());
    return result;
  }
  update_.keep_arrivals();
  const auto sweep_start = std::chrono::steady_clock::now();
  counted_sweep(counts_.forward, [&] { sweep_forward(delay, result); });
  const double sweep_seconds = seconds_since(sweep_start);
  update_.mark_swept_changes(update_.backward_applies(result.critical_delay));
  forward_form_.swept(sweep_seconds, static_cast<int64_t>(graph_.num_positions()),
                      update_.arrivals_changed());
  return result;
}

void TimingEngine::sweep_forward(const NetDelays& delay, ForwardResult& result) {
  if (!levels_.forward(delay, result))
    step_order_.forward(delay, result);
}

template <class Update> bool TimingEngine::counted_update(PassCounts& counts, Update&& update) {
  const auto start = std::chrono::steady_clock::now();
  const bool done = update();
  (done ? counts.update_seconds : counts.abandoned_seconds) += seconds_since(start);
  ++(done ? counts.updates : counts.abandoned);
  (done ? counts.updated_blocks : counts.abandoned_blocks) += update_.folded_blocks();
  return done;
}

template <class Sweep> void TimingEngine::counted_sweep(PassCounts& counts, Sweep&& sweep) {
  const auto start = std::chrono::steady_clock::now();
  sweep();
  counts.sweep_seconds += seconds_since(start);
  ++counts.sweeps;
  counts.swept_blocks += static_cast<int64_t>(graph_.num_positions());
}

// An integer accumulation: every step truncates toward zero.
int TimingEngine::sink_arrival_sum() const {
  int sum = 0;
  for (int position : graph_.sinks)
    sum = truncate_to_int(static_cast<double>(sum) + values_.arrivals[position].arrival_time);
  return sum;
}

// The required times are updated only after a forward pass that marked what it changed.
int TimingEngine::backward_pass(const NetDelays& delay, float critical_delay, bool changes_marked) {
  int max_paths = 0;
  if (changes_marked && update_.backward_applies(critical_delay) &&
      counted_update(counts_.backward,
                     [&] { return update_.backward(delay, critical_delay, max_paths); }))
    return max_paths;
  counted_sweep(counts_.backward, [&] {
    if (!levels_.backward(delay, critical_delay, max_paths))
      step_order_.backward(delay, critical_delay, max_paths);
  });
  update_.drop_backward_updates();
  return max_paths;
}

// The model's name is kept as the registry holds it, not as the caller spelled it.
void TimingEngine::remember(const TimingDelays& delays, const DelayModel& model,
                            float critical_delay) {
  values_.forward_changed_edges.clear();
  values_.backward_changed_edges.clear();
  analysed_ = true;
  analysed_delays_ = delays;
  analysed_delays_.model = model.name;
  update_.analysed(critical_delay);
}

} // namespace ploxen

// One complete analysis, as a list of phases: the connection kinds under the clustering, the
// forward pass, the backward pass, the slacks and the figures of the critical-length report.
#include "timing/timing_engine.h"

#include <bit>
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
      update_(subject_, level_uses_), criticalities_(subject_), walk_(netlist.num_blocks()) {}

AnalysisSummary TimingEngine::calculate_timing_information(const TimingDelays& delays,
                                                           std::span<const int> cluster_of_block) {
  check_graph();
  const DelayModel& model = model_of(delays);
  const NetDelays delay(delays, model);
  const bool updating = can_update(delays);
  kinds_.refresh(cluster_of_block, analysed_);
  bool updated = false;
  const ForwardResult forward = forward_pass(delay, updating, updated);
  const int sink_sum = sink_arrival_sum();
  const int backward_paths = backward_pass(delay, forward.critical_delay, updated);
  remember(delays, model, forward.critical_delay);
  const SlackResult slacks = gather_slacks(subject_);
  criticalities_.start({true, slacks.largest,
                        static_cast<double>(forward.max_paths) + backward_paths,
                        forward.critical_delay});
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

// The forms in turn, each giving way to the next.
ForwardResult TimingEngine::forward_pass(const NetDelays& delay, bool updating, bool& updated) {
  ForwardResult result;
  updated = updating && update_.forward(delay, result);
  if (updated)
    return result;
  if (!levels_.forward(delay, result))
    step_order_.forward(delay, result);
  return result;
}

// An integer accumulation: every step truncates toward zero.
int TimingEngine::sink_arrival_sum() const {
  int sum = 0;
  for (int position : graph_.sinks)
    sum =
        truncate_to_int(static_cast<double>(sum) + values_.records[position].arrival.arrival_time);
  return sum;
}

// The required times are updated only after an updated forward pass.
int TimingEngine::backward_pass(const NetDelays& delay, float critical_delay,
                                bool forward_updated) {
  int max_paths = 0;
  if (forward_updated && update_.backward(delay, critical_delay, max_paths))
    return max_paths;
  if (!levels_.backward(delay, critical_delay, max_paths))
    step_order_.backward(delay, critical_delay, max_paths);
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

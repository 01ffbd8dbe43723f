// A connection's criticality, and a block's, from the slacks, arrival times and path counts of
// the latest analysis.
#include "timing/criticalities.h"
#include "netlist/cluster_map.h"

#include <cmath>

namespace ploxen {

using timing_arithmetic::kTolerance;

Criticalities::Criticalities(const PassSubject& subject)
    : subject_(subject), criticality_(subject.graph.netlist.blocks.size(), -1.0f) {
  const size_t num_blocks = criticality_.size();
  order_.index.resize(num_blocks);
  for (size_t i = 0; i < num_blocks; ++i)
    order_.index[i] = static_cast<int>(i);
  order_.known = num_blocks;
  order_.heap.reserve(num_blocks + 1);
}

void Criticalities::start(const CriticalityBasis& basis) {
  basis_ = basis;
  stale_ = true;
  order_.known = 0;
  order_.sorted = false;
  next_seed_place_ = 0;
}

// Small terms that separate equally critical connections: up to 0.01 from the path counts and up
// to 0.0001 from how late the block is. With zero delays the distance term is 0/0 (not a number),
// which then fails every comparison it meets.
Criticalities::ScalingTerms Criticalities::scaling_at(int p) const {
  const double paths = static_cast<double>(subject_.values.arrivals[p].num_paths_from_sources) +
                       subject_.values.requireds[p].num_paths_to_sinks;
  return {static_cast<float>(paths * 0.01 / basis_.total_paths),
          static_cast<float>(static_cast<double>(subject_.values.arrivals[p].arrival_time) *
                             0.0001 / basis_.critical_delay)};
}

// A connection's criticality is 1 on a zero-slack connection and falls linearly to 0 at the
// largest slack. This term is part of the arithmetic that produces a criticality, not a stored
// value: it stays in double until the sum is stored.
double Criticalities::share_of_largest_slack(float slack) const {
  if (!(basis_.largest_slack > kTolerance))
    return 1.0;
  return 1.0 - static_cast<double>(slack) / basis_.largest_slack;
}

// The criticality of a connection with the scaling terms of one of its ends, by position.
float Criticalities::criticality_through(int input, int position) const {
  const double share = share_of_largest_slack(subject_.values.input_slack[input]);
  const ScalingTerms terms = scaling_at(position);
  return static_cast<float>(share + terms.paths + terms.distance);
}

// The clustering asks pin by pin, with the net's pin list at hand: the driver is read from it.
float Criticalities::forward_criticality(int net, int pin) const {
  const int input = subject_.graph.inputs.of_slot[subject_.graph.pin_slot(net, pin)];
  return input < 0 || !basis_.ready
             ? -1.0f
             : criticality_through(
                   input, subject_.graph.position_of_block[subject_.graph.netlist.driver(net)]);
}

// A timing input's slot holds the block it belongs to.
float Criticalities::backward_criticality(int net, int pin) const {
  const TimingGraph& graph = subject_.graph;
  const size_t slot = graph.pin_slot(net, pin);
  const int input = graph.inputs.of_slot[slot];
  return input < 0 || !basis_.ready
             ? -1.0f
             : criticality_through(input, graph.position_of_block[graph.netlist.pin_storage[slot]]);
}

// An unclustered block takes the largest backward criticality of its inputs (never one that is
// not a number); clustered blocks and pads keep -1. A connection's backward criticality grows
// with its share of the largest slack, which shrinks as its slack grows, and every step of both
// rounds monotonically; so the largest is the one through the input of smallest slack.
// The clusters are those of the latest analysis, which the connection kinds were refreshed from.
void Criticalities::compute_block_criticalities() {
  if (!stale_)
    return;
  stale_ = false;
  auto compute = [this](size_t first, size_t end) {
    for (int b = static_cast<int>(first); b < static_cast<int>(end); ++b)
      criticality_[b] = block_criticality(b);
  };
  if (subject_.team.threads() > 1)
    subject_.team.team().for_shares(criticality_.size(), compute);
  else
    compute(0, criticality_.size());
}

float Criticalities::block_criticality(int b) const {
  const TimingGraph& graph = subject_.graph;
  const int first = graph.inputs.begin[b];
  if (subject_.values.cluster_seen[b] != UNCLUSTERED || first >= graph.inputs.begin[b + 1])
    return -1.0f;
  const int p = graph.position_of_block[b];
  const double share = share_of_largest_slack(subject_.values.smallest_slack[p]);
  const ScalingTerms own = scaling_at(p);
  const float backward = static_cast<float>(share + own.paths + own.distance);
  return backward > -1.0f ? backward : -1.0f;
}

} // namespace ploxen

// The attraction half of ClusterState: the partial values that nets entering the cluster give the
// unclustered blocks, the lazy form of that attraction, and the gains combined from them.
#include "cluster/cluster_state.h"

#include "cluster/gain_mode.h"
#include "cluster/gain_mode_registry.h"
#include "cluster/unclustered_pins.h"

namespace ploxen {

// The nets a block can share with a cluster: its output, its inputs and, unless clocks are routed
// globally, its clock; each takes an equal part of what timing leaves to shared nets and power.
void ClusterState::init_gain_mode(float avg_dens, const ArchitectureParams& arch,
                                  const ClusterParams& params, Console& console) {
  mode_ = &choose_gain_mode(params, console);
  weights_.alpha = params.alpha;
  weights_.beta = params.beta;
  weights_.avg_dens = avg_dens;
  double shareable = netlist_->lut_size + (arch.global_clocks ? 1 : 2);
  weights_.gain_for_each_net_shared =
      static_cast<float>((1.0 - weights_.alpha) * (1.0 - weights_.beta) / shareable);
  weights_.power_gain_for_each_net_shared =
      static_cast<float>((1.0 - weights_.alpha) * weights_.beta / shareable);
}

float ClusterState::first_attraction_gain(double weight, double own) const {
  // Stored as a marking stores them, so that the value is the one a recomputation gives.
  Attraction a;
  a.sharinggain = 1;
  a.powergain = static_cast<float>(weight);
  a.own = static_cast<float>(own);
  return static_cast<float>(mode_->combine(weights_, partial_gains(a)));
}

int ClusterState::enter_net(int net) {
  if (++nets_[net].clusters_spanned == 1)
    events_->net_entered_first_cluster(*this, net);
  return ++net_entries_;
}

void ClusterState::mark(int block, int net, double weight, double own, int entry, int pin_index) {
  marked_blocks_.push_back(block);
  Attraction& a = attraction_[block];
  a.powergain = static_cast<float>(weight);
  a.own = static_cast<float>(own);
  a.sharinggain = 1;
  a.mark_order = attraction_order(entry, pin_index);
  events_->block_marked(*this, block, net);
}

void ClusterState::attract(int block, int net, double weight, double own) {
  Attraction& a = attraction_[block];
  a.powergain = static_cast<float>(a.powergain + weight);
  a.own = static_cast<float>(a.own + own);
  ++a.sharinggain;
  events_->block_attracted_again(*this, block, net);
}

bool ClusterState::is_lazy(int block) const {
  const Attraction& a = attraction_[block];
  return lazy_.net != OPEN && (a.flags & Attraction::kOnLazyNet) != 0 && is_unclustered(block) &&
         a.sharinggain == NOT_MARKED && lazy_pins_->find(block) >= 0;
}

// Once per net over the run, however often it is entered lazily.
void ClusterState::note_sinks_of_lazy_net(int net) {
  auto [it, is_new] = pins_of_lazy_nets_.try_emplace(net);
  lazy_pins_ = &it->second;
  if (!is_new)
    return;
  std::span<const int> pins = netlist_->pins(net);
  it->second.build(pins, nets_[net].feeds_driver ? 1 : 0,
                   [&](int u) { return cluster_of_block_[u] != PAD_CLUSTER; });
  for (int u : pins)
    attraction_[u].flags |= Attraction::kOnLazyNet;
}

void ClusterState::materialize_lazy_sink(int block) {
  int pin_index = lazy_pins_->find(block);
  marked_blocks_.push_back(block);
  --num_lazy_marked_;
  Attraction& a = attraction_[block];
  a.powergain = static_cast<float>(lazy_.weight);
  a.own = static_cast<float>(lazy_.own);
  a.sharinggain = 1;
  a.mark_order = attraction_order(lazy_.entry, pin_index);
  // The value the last recomputation gave it, which a search may still compare.
  a.gain = lazy_.gain;
  events_->block_materialized(*this, block, lazy_.net);
}

bool ClusterState::materialize(int block) {
  if (!is_lazy(block))
    return false;
  materialize_lazy_sink(block);
  return true;
}

// Every lazy sink of the lazy net is materialized, and the net stops being lazy.
void ClusterState::materialize_all_lazy() {
  int net = lazy_.net;
  UnclusteredPins unclustered(*this, net, nets_[net].feeds_driver ? 1 : 0);
  size_t k;
  int u;
  while (unclustered.next(k, u)) {
    if (!is_marked(u))
      materialize_lazy_sink(u);
  }
  lazy_.net = OPEN;
}

void ClusterState::enter_lazily(int net, double weight, double own, int entry) {
  if (lazy_.net != OPEN)
    materialize_all_lazy();
  note_sinks_of_lazy_net(net);
  int visited = 0;
  size_t num_marked = marked_blocks_.size();
  for (size_t m = 0; m < num_marked; ++m) {
    int u = marked_blocks_[m];
    if (is_unclustered(u) && lazy_pins_->find(u) >= 0) {
      attract(u, net, weight, own);
      ++visited;
    }
  }
  for (size_t m = 0; m < leftover_blocks_.size(); ++m) {
    int u = leftover_blocks_[m];
    if (!is_unclustered(u) || is_marked(u))
      continue;
    int pin_index = lazy_pins_->find(u);
    if (pin_index < 0)
      continue;
    mark(u, net, weight, own, entry, pin_index);
    ++visited;
  }
  lazy_.net = net;
  lazy_.weight = weight;
  lazy_.own = own;
  lazy_.entry = entry;
  lazy_.gain = first_attraction_gain(weight, own);
  ++lazy_.epoch;
  num_lazy_marked_ = nets_[net].unclustered - visited;
  events_->net_entered_lazily(*this);
}

// Connection and timing attraction of a block: a lazy sink is materialized first, and an
// unmarked block is remembered, since a later marking must keep its value.
void ClusterState::before_other_attraction(int block) {
  if (lazy_.net != OPEN)
    materialize(block);
}

void ClusterState::after_other_attraction(int block) {
  if (is_marked(block)) {
    events_->partials_changed(*this, block);
  } else {
    leftover_blocks_.push_back(block);
  }
}

void ClusterState::raise_connection_gain(int block) {
  before_other_attraction(block);
  ++attraction_[block].connectiongain;
  after_other_attraction(block);
}

void ClusterState::raise_length_gain(int block, float criticality) {
  if (!(criticality > attraction_[block].lengthgain))
    return;
  before_other_attraction(block);
  attraction_[block].lengthgain = criticality;
  after_other_attraction(block);
}

void ClusterState::clear_length_gains() {
  for (int b : marked_blocks_)
    attraction_[b].lengthgain = 0.0f;
  events_->all_partials_changed(*this);
}

void ClusterState::recompute_gains() {
  std::span<const int> blocks = events_->gains_to_recompute(*this);
  mode_->combine_all(weights_, attraction_, blocks);
  events_->gains_recomputed(*this, blocks);
}

} // namespace ploxen

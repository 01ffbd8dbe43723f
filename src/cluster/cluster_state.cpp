#include "cluster/cluster_state.h"

#include <algorithm>

namespace ploxen {

namespace {

// Weighted by pin count, so that high-fanout nets dominate the average as they dominate power.
float average_density(const Netlist& netlist) {
  double weighted_sum = 0.0;
  double pin_sum = 0.0;
  for (const Block& block : netlist.blocks) {
    int out = block.nets[0];
    if (out == OPEN)
      continue;
    const Net& net = netlist.nets[out];
    weighted_sum += static_cast<double>(net.num_pins) * net.density;
    pin_sum += net.num_pins;
  }
  // Without any pin there is nothing to average; 0 keeps the power term out of the gains.
  if (pin_sum == 0.0)
    return 0.0f;
  return static_cast<float>(weighted_sum / pin_sum);
}

GainRule make_gain_rule(int lut_size, bool global_clocks, const ClusterParams& params,
                        float avg_dens) {
  GainRule rule;
  rule.alpha = params.alpha;
  rule.beta = params.beta;
  rule.timing_driven = params.timing_driven;
  rule.connection_driven = params.connection_driven;
  rule.power_driven = params.power_driven;
  rule.avg_dens = avg_dens;
  // The nets a block can share with a cluster: its output, its inputs and, unless clocks are
  // routed globally, its clock.
  double shareable = lut_size + (global_clocks ? 1 : 2);
  rule.gain_for_each_net_shared =
      static_cast<float>((1.0 - rule.alpha) * (1.0 - rule.beta) / shareable);
  rule.power_gain_for_each_net_shared =
      static_cast<float>((1.0 - rule.alpha) * rule.beta / shareable);
  return rule;
}

void check_first_clusterable_block(const Netlist& netlist, int first_clusterable_block,
                                   Console& console) {
  int expected = netlist.num_p_inputs + netlist.num_p_outputs;
  if (first_clusterable_block == expected)
    return;
  fail(console.out, strprintf("Error in alloc_and_init_clustering.\n"
                              "first_clusterable_block = %d, expected %d.\n",
                              first_clusterable_block, expected));
}

} // namespace

float GainRule::combine(int sharing_count, int connection, float length, float power) const {
  double sharing = sharing_count;
  double powergain = power;
  double average = avg_dens;
  // Without any switching activity the power term has no scale; it then adds nothing.
  auto power_term = [&](double weight) {
    return average != 0.0 ? weight * powergain / average : 0.0;
  };
  double gain;
  if (connection_driven) {
    gain = alpha * connection + (1.0 - alpha) * sharing;
  } else if (timing_driven && !power_driven) {
    gain = alpha * length + gain_for_each_net_shared * sharing;
  } else if (timing_driven) {
    gain = alpha * length + gain_for_each_net_shared * sharing +
           power_term(power_gain_for_each_net_shared);
  } else if (power_driven) {
    gain = (1.0 - beta) * sharing + power_term(beta);
  } else {
    gain = sharing;
  }
  return static_cast<float>(gain);
}

int num_ext_inputs(const Netlist& netlist, int block, Console& console) {
  const int lut_size = netlist.lut_size;
  int inputs = num_input_pins(netlist, block, console);
  const Block& b = netlist.blocks[block];
  for (int i = 1; i <= lut_size; ++i) {
    if (b.nets[i] == b.nets[0])
      --inputs;
  }
  return inputs;
}

ClusterState::ClusterState(Netlist& netlist, const ClockNets& is_clock,
                           const ArchitectureParams& arch, const ClusterParams& params,
                           ClusterEvents& events, Console& console)
    : netlist_(&netlist), is_clock_(&is_clock), events_(&events) {
  float avg_dens = average_density(netlist);
  print(console.out, "Average Density = %f\n", avg_dens);
  rule_ = make_gain_rule(netlist.lut_size, arch.global_clocks, params, avg_dens);
  init_block_arrays();
  check_first_clusterable_block(netlist, first_clusterable_block_, console);
  init_net_arrays(arch.cluster_size);
  init_attracted_pins();
  // Only now that the logic blocks are known to follow the pads: num_ext_inputs ends the run on
  // anything else.
  for (int b = first_clusterable_block_; b < netlist.num_blocks(); ++b) {
    num_ext_inputs_[b] = ploxen::num_ext_inputs(netlist, b, console);
  }
  events_->start(*this);
}

void ClusterState::init_block_arrays() {
  const Netlist& netlist = *netlist_;
  int num_blocks = netlist.num_blocks();
  cluster_of_block_.assign(num_blocks, PAD_CLUSTER);
  num_ext_inputs_.assign(num_blocks, 0);
  gain_.assign(num_blocks, 0.0f);
  sharinggain_.assign(num_blocks, NOT_MARKED);
  hillgain_.assign(num_blocks, NOT_MARKED);
  connectiongain_.assign(num_blocks, 0);
  lengthgain_.assign(num_blocks, 0.0f);
  powergain_.assign(num_blocks, 0.0f);
  mark_order_.assign(num_blocks, 0);
  for (int b = 0; b < num_blocks; ++b) {
    if (!is_logic_block(netlist.blocks[b].type))
      continue;
    cluster_of_block_[b] = UNCLUSTERED;
    if (first_clusterable_block_ == OPEN)
      first_clusterable_block_ = b;
  }
}

void ClusterState::init_net_arrays(int cluster_size) {
  const Netlist& netlist = *netlist_;
  int num_nets = netlist.num_nets();
  num_pins_of_net_in_cluster_.assign(num_nets, 0);
  net_output_in_cluster_.assign(num_nets, 0);
  net_output_feeds_driving_block_input_.assign(num_nets, 0);
  for (int n = 0; n < num_nets; ++n) {
    std::span<const int> pins = netlist.pins(n);
    for (size_t k = 1; k < pins.size(); ++k) {
      if (pins[k] == pins[0]) {
        net_output_feeds_driving_block_input_[n] = 1;
        break;
      }
    }
  }
  marked_nets_.reserve(static_cast<size_t>(cluster_size) * (netlist.lut_size + 2));
  marked_blocks_.reserve(netlist.num_blocks());
  cluster_members_.assign(cluster_size, OPEN);
}

// Pin indices of every logic block on its nets, and the unclustered count of every net, over the
// pins that attraction visits: all but the driver of a net that feeds its own driver (the driver
// is met among the sinks then).
void ClusterState::init_attracted_pins() {
  const Netlist& netlist = *netlist_;
  int pins_per_block = netlist.lut_size + 2;
  attracted_pin_.assign(static_cast<size_t>(netlist.num_blocks()) * pins_per_block, -1);
  unclustered_on_net_.assign(netlist.num_nets(), 0);
  for (int n = 0; n < netlist.num_nets(); ++n) {
    std::span<const int> pins = netlist.pins(n);
    size_t first = net_output_feeds_driving_block_input_[n] ? 1 : 0;
    for (size_t k = first; k < pins.size(); ++k) {
      int u = pins[k];
      if (cluster_of_block_[u] != UNCLUSTERED)
        continue; // pads are never attracted
      ++unclustered_on_net_[n];
      const Block& block = netlist.blocks[u];
      for (int i = k == 0 ? 0 : 1; i < pins_per_block; ++i) {
        if (block.nets[i] == n) {
          attracted_pin_[static_cast<size_t>(u) * pins_per_block + i] = int(k);
          break;
        }
      }
    }
  }
}

int ClusterState::attracted_pin(int block, int net) const {
  const Block& b = netlist_->blocks[block];
  int pins_per_block = lut_size() + 2;
  const int* pin_index = attracted_pin_.data() + static_cast<size_t>(block) * pins_per_block;
  for (int i = 0; i < pins_per_block; ++i) {
    if (b.nets[i] == net && pin_index[i] >= 0)
      return pin_index[i];
  }
  return -1;
}

// `cluster_of_block` of the block has left (delta -1) or returned to (delta +1) UNCLUSTERED.
void ClusterState::count_unclustered(int block, int delta) {
  const Block& b = netlist_->blocks[block];
  int pins_per_block = lut_size() + 2;
  const int* pin_index = attracted_pin_.data() + static_cast<size_t>(block) * pins_per_block;
  for (int i = 0; i < pins_per_block; ++i) {
    if (b.nets[i] != OPEN && pin_index[i] >= 0)
      unclustered_on_net_[b.nets[i]] += delta;
  }
}

void ClusterState::add_block(int block, int cluster_index, bool tentative) {
  // A lazy sink is materialized while it still is one, so that its values stay what they were.
  materialize(block);
  cluster_members_[num_cluster_members_++] = block;
  cluster_of_block_[block] = cluster_index;
  count_unclustered(block, -1);
  events_->block_clustered(*this, block, tentative);
}

void ClusterState::add_pin(int net, bool is_output) {
  if (num_pins_of_net_in_cluster_[net] == 0) {
    marked_nets_.push_back(net);
    if ((*is_clock_)[net])
      cluster_clock_nets_.push_back(net);
  }
  ++num_pins_of_net_in_cluster_[net];
  if (is_output)
    net_output_in_cluster_[net] = 1;
}

void ClusterState::take_back_last() {
  int block = cluster_members_[num_cluster_members_ - 1];
  cluster_of_block_[block] = UNCLUSTERED;
  count_unclustered(block, +1);
  --num_cluster_members_;
  cluster_members_[num_cluster_members_] = OPEN;
}

void ClusterState::close_cluster() {
  events_->cluster_closed(*this);
}

void ClusterState::reset() {
  for (int b : marked_blocks_) {
    gain_[b] = 0.0f;
    sharinggain_[b] = NOT_MARKED;
    hillgain_[b] = NOT_MARKED;
    connectiongain_[b] = 0;
    lengthgain_[b] = 0.0f;
    powergain_[b] = 0.0f;
  }
  marked_blocks_.clear();
  for (int n : marked_nets_) {
    num_pins_of_net_in_cluster_[n] = 0;
    net_output_in_cluster_[n] = 0;
  }
  marked_nets_.clear();
  cluster_clock_nets_.clear();
  net_entries_ = 0;
  lazy_.net = OPEN;
  num_lazy_marked_ = 0;
  // Leftovers stay only while they still hold values no reset has cleared.
  std::erase_if(leftover_blocks_, [&](int b) {
    return is_marked(b) || cluster_of_block_[b] != UNCLUSTERED ||
           (connectiongain_[b] == 0 && lengthgain_[b] == 0.0f);
  });
  std::fill(cluster_members_.begin(), cluster_members_.end(), OPEN);
  num_cluster_members_ = 0;
  events_->cluster_reset(*this);
}

int ClusterState::enter_net(int net) {
  Net& record = netlist_->nets[net];
  ++record.clusters_spanned;
  if (record.clusters_spanned == 1)
    events_->net_entered_first_cluster(*this, net);
  return ++net_entries_;
}

void ClusterState::mark(int block, int net, double weight, int entry, int pin_index) {
  marked_blocks_.push_back(block);
  powergain_[block] = static_cast<float>(weight);
  sharinggain_[block] = 1;
  hillgain_[block] = 1 - num_ext_inputs_[block];
  mark_order_[block] = attraction_order(entry, pin_index);
  events_->block_marked(*this, block, net);
}

void ClusterState::attract(int block, int net, double weight) {
  powergain_[block] = static_cast<float>(powergain_[block] + weight);
  ++sharinggain_[block];
  ++hillgain_[block];
  events_->block_attracted_again(*this, block, net);
}

bool ClusterState::is_lazy(int block) const {
  return lazy_.net != OPEN && is_unclustered(block) && !is_marked(block) &&
         attracted_pin(block, lazy_.net) >= 0;
}

void ClusterState::materialize_lazy_sink(int block) {
  int pin_index = attracted_pin(block, lazy_.net);
  marked_blocks_.push_back(block);
  --num_lazy_marked_;
  powergain_[block] = static_cast<float>(lazy_.weight);
  sharinggain_[block] = 1;
  hillgain_[block] = 1 - num_ext_inputs_[block];
  mark_order_[block] = attraction_order(lazy_.entry, pin_index);
  // The value the last recomputation gave it, which a search may still compare.
  gain_[block] = lazy_.gain;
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
  std::span<const int> pins = netlist_->pins(net);
  for (size_t k = net_output_feeds_driving_block_input_[net] ? 1 : 0; k < pins.size(); ++k) {
    int u = pins[k];
    if (is_unclustered(u) && !is_marked(u))
      materialize_lazy_sink(u);
  }
  lazy_.net = OPEN;
}

void ClusterState::enter_lazily(int net, double weight, int entry) {
  if (lazy_.net != OPEN)
    materialize_all_lazy();
  int visited = 0;
  size_t num_marked = marked_blocks_.size();
  for (size_t m = 0; m < num_marked; ++m) {
    int u = marked_blocks_[m];
    if (is_unclustered(u) && attracted_pin(u, net) >= 0) {
      attract(u, net, weight);
      ++visited;
    }
  }
  for (size_t m = 0; m < leftover_blocks_.size(); ++m) {
    int u = leftover_blocks_[m];
    if (!is_unclustered(u) || is_marked(u))
      continue;
    int pin_index = attracted_pin(u, net);
    if (pin_index < 0)
      continue;
    mark(u, net, weight, entry, pin_index);
    ++visited;
  }
  lazy_.net = net;
  lazy_.weight = weight;
  lazy_.entry = entry;
  lazy_.gain = rule_.combine(1, 0, 0.0f, static_cast<float>(weight));
  ++lazy_.epoch;
  num_lazy_marked_ = unclustered_on_net_[net] - visited;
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
  ++connectiongain_[block];
  after_other_attraction(block);
}

void ClusterState::raise_length_gain(int block, float criticality) {
  if (!(criticality > lengthgain_[block]))
    return;
  before_other_attraction(block);
  lengthgain_[block] = criticality;
  after_other_attraction(block);
}

void ClusterState::clear_length_gains() {
  for (int b : marked_blocks_)
    lengthgain_[b] = 0.0f;
  events_->all_partials_changed(*this);
}

void ClusterState::recompute_gains() {
  std::span<const int> blocks = events_->gains_to_recompute(*this);
  for (int block : blocks) {
    gain_[block] = rule_.combine(sharinggain_[block], connectiongain_[block], lengthgain_[block],
                                 powergain_[block]);
  }
  events_->gains_recomputed(*this, blocks);
}

} // namespace ploxen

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

ClusterState::ClusterState(const Netlist& netlist, const ClockNets& is_clock,
                           const ArchitectureParams& arch, const ClusterParams& params,
                           ClusterEvents& events, Console& console)
    : netlist_(&netlist), is_clock_(&is_clock), events_(&events) {
  float avg_dens = average_density(netlist);
  print(console.out, "Average Density = %f\n", avg_dens);
  init_gain_mode(avg_dens, arch, params, console);
  init_block_arrays();
  check_first_clusterable_block(netlist, first_clusterable_block_, console);
  init_net_arrays(arch.cluster_size);
  init_unclustered_counts();
  // Only now that the logic blocks are known to follow the pads: num_ext_inputs ends the run on
  // anything else.
  for (int b = first_clusterable_block_; b < netlist.num_blocks(); ++b) {
    attraction_[b].num_ext_inputs =
        static_cast<int8_t>(ploxen::num_ext_inputs(netlist, b, console));
  }
  events_->start(*this);
}

void ClusterState::init_block_arrays() {
  const Netlist& netlist = *netlist_;
  int num_blocks = netlist.num_blocks();
  cluster_of_block_.assign(num_blocks, PAD_CLUSTER);
  unclustered_bits_.assign((static_cast<size_t>(num_blocks) + 63) / 64, 0);
  attraction_.assign(num_blocks, {});
  for (int b = 0; b < num_blocks; ++b) {
    if (!is_logic_block(netlist.blocks[b].type))
      continue;
    set_cluster(b, UNCLUSTERED);
    if (first_clusterable_block_ == OPEN)
      first_clusterable_block_ = b;
  }
}

void ClusterState::init_net_arrays(int cluster_size) {
  const Netlist& netlist = *netlist_;
  int num_nets = netlist.num_nets();
  nets_.assign(num_nets, {});
  for (int n = 0; n < num_nets; ++n) {
    std::span<const int> pins = netlist.pins(n);
    for (size_t k = 1; k < pins.size(); ++k) {
      if (pins[k] == pins[0]) {
        nets_[n].feeds_driver = 1;
        break;
      }
    }
  }
  marked_nets_.reserve(static_cast<size_t>(cluster_size) * (netlist.lut_size + 2));
  marked_blocks_.reserve(netlist.num_blocks());
  cluster_members_.assign(cluster_size, OPEN);
}

// The unclustered count of every net, over the pins that attraction visits: all but the driver
// of a net that feeds its own driver (the driver is met among the sinks then).
void ClusterState::init_unclustered_counts() {
  for (int b = 0; b < netlist_->num_blocks(); ++b) {
    if (is_unclustered(b))
      count_unclustered(b, +1);
  }
}

// `cluster_of_block` of the block has left (delta -1) or returned to (delta +1) UNCLUSTERED. A
// block lies on each of its nets once (a net on two of its pins is its output feeding one of its
// inputs, checked before), so each pin counts, but for its output on a net that feeds back.
void ClusterState::count_unclustered(int block, int delta) {
  const Block& b = netlist_->blocks[block];
  int out = b.nets[0];
  if (out != OPEN && !nets_[out].feeds_driver)
    nets_[out].unclustered += delta;
  int pins_per_block = lut_size() + 2;
  for (int i = 1; i < pins_per_block; ++i) {
    if (b.nets[i] != OPEN)
      nets_[b.nets[i]].unclustered += delta;
  }
}

std::vector<int> ClusterState::clusters_spanned_by_every_net() const {
  std::vector<int> spanned(nets_.size());
  for (size_t n = 0; n < nets_.size(); ++n)
    spanned[n] = nets_[n].clusters_spanned;
  return spanned;
}

void ClusterState::add_block(int block, int cluster_index, bool tentative) {
  // A lazy sink is materialized while it still is one, so that its values stay what they were.
  materialize(block);
  cluster_members_[num_cluster_members_++] = block;
  set_cluster(block, cluster_index);
  count_unclustered(block, -1);
  events_->block_clustered(*this, block, tentative);
}

void ClusterState::add_pin(int net, bool is_output) {
  NetCounts& counts = nets_[net];
  if (counts.pins_in_cluster == 0) {
    marked_nets_.push_back(net);
    if ((*is_clock_)[net])
      cluster_clock_nets_.push_back(net);
  }
  ++counts.pins_in_cluster;
  if (is_output)
    counts.output_in_cluster = 1;
}

void ClusterState::take_back_last() {
  int block = cluster_members_[num_cluster_members_ - 1];
  set_cluster(block, UNCLUSTERED);
  count_unclustered(block, +1);
  --num_cluster_members_;
  cluster_members_[num_cluster_members_] = OPEN;
}

void ClusterState::close_cluster() {
  events_->cluster_closed(*this);
}

void ClusterState::reset() {
  for (int b : marked_blocks_) {
    // `mark_order` is read only while marked; a new marking sets it.
    Attraction& a = attraction_[b];
    a.gain = 0.0f;
    a.sharinggain = NOT_MARKED;
    a.connectiongain = 0;
    a.lengthgain = 0.0f;
    a.powergain = 0.0f;
    a.own = 0.0f;
  }
  marked_blocks_.clear();
  for (int n : marked_nets_) {
    nets_[n].pins_in_cluster = 0;
    nets_[n].output_in_cluster = 0;
  }
  marked_nets_.clear();
  cluster_clock_nets_.clear();
  net_entries_ = 0;
  lazy_.net = OPEN;
  num_lazy_marked_ = 0;
  // Leftovers stay only while they still hold values no reset has cleared.
  std::erase_if(leftover_blocks_, [&](int b) {
    return is_marked(b) || !is_unclustered(b) ||
           (attraction_[b].connectiongain == 0 && attraction_[b].lengthgain == 0.0f);
  });
  std::fill(cluster_members_.begin(), cluster_members_.end(), OPEN);
  num_cluster_members_ = 0;
  events_->cluster_reset(*this);
}

} // namespace ploxen

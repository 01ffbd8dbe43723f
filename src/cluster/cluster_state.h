// The bookkeeping of the clustering: the per-block cluster map and attraction values, the per-net
// counts of the cluster under construction and of the whole run, and its marked lists. How the
// attraction values combine is the run's gain mode (gain_mode.h), chosen when the state is made.
//
// A block is attracted once a net entering the cluster under construction reaches it, and marked
// once that attraction is written into its partial values: only marked blocks hold values other
// than their reset values. Every attracted block is marked, except the lazy sinks below. The
// state changes only through the mutators below, each of which reports its change to the
// listener given at construction (the candidate search), so that an index over the state never
// goes stale.
//
// Lazy attraction. Visiting every sink of a net that enters almost every cluster (a reset, a
// global enable) would cost its fanout per cluster. Such a net may be entered lazily instead: its
// sinks that nothing else has marked ("lazy sinks") all hold the same, fully determined values,
// so the candidate search can rank them as a group, and only a lazy sink that something else
// touches is written out ("materialized") with the values and the place in the order of first
// attraction that it would have had.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "cluster/attraction.h"
#include "cluster/cluster_events.h"
#include "cluster/cluster_params.h"
#include "cluster/gain_weights.h"
#include "cluster/pin_index_table.h"
#include "netlist/architecture.h"
#include "netlist/cluster_map.h"
#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen {

struct GainMode;

// Sort key of a block's place in the order of first attraction: the entry of the net that first
// attracted it in this cluster, then its pin index on that net.
inline long long attraction_order(int entry, int pin_index) {
  return (static_cast<long long>(entry) << 32) | static_cast<unsigned>(pin_index);
}

// The one net of the cluster under construction that is entered lazily, if any.
struct LazyNet {
  int net = OPEN;
  double weight = 0.0; // the power weight the net brings to each sink
  double own = 0.0;    // the value the net brings to `own` of each sink
  int entry = 0;       // its place in the cluster's sequence of attracting net entries
  float gain = 0.0f;   // `gain` of every lazy sink
  uint32_t epoch = 0;  // counts the nets taken lazily over the run
};

// A clock net is new to a cluster unless some block inside already uses it: its driver alone
// inside does not count. `pins_inside` and `output_inside` describe the net in the cluster before
// the block in question joins.
inline bool clock_is_new_to_cluster(int pins_inside, bool output_inside) {
  return pins_inside == 0 || (pins_inside == 1 && output_inside);
}

// Inputs of a block fed from outside the block (an input fed by its own output does not count).
int num_ext_inputs(const Netlist& netlist, int block, Console& console);

class ClusterState {
public:
  // Allocates and initialises the state (printing "Average Density = %f\n" on the way, then
  // choosing the gain mode), ends the run if the logic blocks do not directly follow the pads,
  // and reports `start` to `events`. The netlist is only read.
  ClusterState(const Netlist& netlist, const ClockNets& is_clock, const ArchitectureParams& arch,
               const ClusterParams& params, ClusterEvents& events, Console& console);

  // --- Reading.
  const Netlist& netlist() const { return *netlist_; }
  int lut_size() const { return netlist_->lut_size; }
  const GainMode& mode() const { return *mode_; }
  const GainWeights& weights() const { return weights_; }
  // `gain` of a block whose only attraction is one net bringing these values.
  float first_attraction_gain(double weight, double own) const;
  int num_blocks() const { return static_cast<int>(cluster_of_block_.size()); }
  int first_clusterable_block() const { return first_clusterable_block_; }

  // Per block.
  // A cluster index, UNCLUSTERED or PAD_CLUSTER.
  std::span<const int> cluster_of_block() const { return cluster_of_block_; }
  int cluster_of_block(int block) const { return cluster_of_block_[block]; }
  bool is_unclustered(int block) const {
    return (unclustered_bits_[static_cast<size_t>(block) >> 6] >> (block & 63) & 1) != 0;
  }
  int num_ext_inputs(int block) const { return attraction_[block].num_ext_inputs; } // logic only
  float gain(int block) const { return attraction_[block].gain; }
  int sharinggain(int block) const { return attraction_[block].sharinggain; }
  // A marked block starts at 1 - its external inputs and gains one with `sharinggain` for each
  // further net, so the two differ by its external inputs.
  int hillgain(int block) const {
    const Attraction& a = attraction_[block];
    return a.sharinggain == NOT_MARKED ? NOT_MARKED : a.sharinggain - a.num_ext_inputs;
  }
  int connectiongain(int block) const { return attraction_[block].connectiongain; }
  float lengthgain(int block) const { return attraction_[block].lengthgain; }
  float powergain(int block) const { return attraction_[block].powergain; }
  bool is_marked(int block) const { return attraction_[block].sharinggain != NOT_MARKED; }
  // Where the literal list of marked blocks would hold the block (see attraction_order).
  long long mark_order(int block) const { return attraction_[block].mark_order; }
  // A lazy sink of the lazy net: unclustered, unmarked and on that net.
  bool is_lazy(int block) const;

  // Per net, for the cluster under construction.
  int num_pins_of_net_in_cluster(int net) const { return nets_[net].pins_in_cluster; }
  bool net_output_in_cluster(int net) const { return nets_[net].output_in_cluster != 0; }
  // Fixed for the run: the net's driver is also among its sinks.
  bool net_output_feeds_driving_block_input(int net) const { return nets_[net].feeds_driver != 0; }
  // Unclustered logic blocks among the pins of the net that attraction visits.
  int unclustered_on_net(int net) const { return nets_[net].unclustered; }
  // Over the run: the clusters the net has entered through a pin that carries attraction. Never
  // lowered, also not when hill climbing takes a block back; 0 for a net handled as global.
  int clusters_spanned(int net) const { return nets_[net].clusters_spanned; }
  std::vector<int> clusters_spanned_by_every_net() const;

  // The cluster under construction.
  std::span<const int> marked_nets() const { return marked_nets_; }     // in order of first pin
  std::span<const int> marked_blocks() const { return marked_blocks_; } // in order of marking
  std::span<const int> cluster_clock_nets() const { return cluster_clock_nets_; } // marked clocks
  std::span<const int> cluster_members() const { return cluster_members_; } // OPEN where empty
  int num_cluster_members() const { return num_cluster_members_; }
  const LazyNet& lazy() const { return lazy_; }
  // The attracted blocks, those in `marked_blocks` and the lazy sinks: every block that the
  // literal rules would have marked.
  int num_marked_blocks() const {
    return static_cast<int>(marked_blocks_.size()) + num_lazy_marked_;
  }

  // Starts loading what attraction will read of the net or the block, so that the loads of
  // several overlap.
  void prefetch_net(int net) const {
    __builtin_prefetch(&nets_[net]);
    // The fields read here may lie on the line after the record's first.
    const Net& record = netlist_->nets[net];
    __builtin_prefetch(&record.num_pins);
    __builtin_prefetch(&record.density);
  }
  void prefetch_block(int block) const { __builtin_prefetch(&attraction_[block]); }
  // The net's pin list, once its record has arrived.
  void prefetch_pins(int net) const {
    __builtin_prefetch(netlist_->pin_storage.data() + netlist_->nets[net].first_pin);
  }
  // The first few blocks on the net, once its pin list has arrived.
  void prefetch_blocks_on(int net) const {
    std::span<const int> pins = netlist_->pins(net);
    size_t ahead = std::min<size_t>(pins.size(), 8);
    for (size_t k = 0; k < ahead; ++k)
      prefetch_block(pins[k]);
  }

  // --- Attraction.
  // The net enters the cluster through a pin that carries attraction: counts the cluster in its
  // `clusters_spanned` and returns the net's entry in the cluster's sequence of entries.
  int enter_net(int net);
  // First attraction of an unmarked block by the net at (entry, pin index); `weight` goes to
  // `powergain`, `own` to the mode's own value.
  void mark(int block, int net, double weight, double own, int entry, int pin_index);
  // A further net of a marked block enters the cluster.
  void attract(int block, int net, double weight, double own);
  // Materializes the block when it is a lazy sink; true if it was.
  bool materialize(int block);
  // Enters the net lazily: only the blocks already marked (and the rare unmarked ones that hold
  // other attraction) are visited.
  void enter_lazily(int net, double weight, double own, int entry);
  // Connection attraction (one more connection to a member) and timing attraction (a connection
  // of this criticality to a member, kept when it is the highest) of an unclustered block.
  void raise_connection_gain(int block);
  void raise_length_gain(int block, float criticality);
  // `lengthgain` of every marked block back to 0, before a new analysis raises it again.
  void clear_length_gains();
  // `gain` from the partial values by the gain mode, for the blocks the listener names; the last
  // step of every addition of a block.
  void recompute_gains();

  // --- Membership.
  // Puts the block into the cluster as its next member (a lazy sink is materialized first).
  // A tentative member (hill climbing) may be taken back before the cluster closes.
  void add_block(int block, int cluster_index, bool tentative);
  // Counts one pin of a member on the net, marking the net on its first pin; `is_output` when
  // the member drives the net.
  void add_pin(int net, bool is_output);
  // Takes the last member back out. Only its membership is undone: the counts and attraction
  // it brought stay until the reset.
  void take_back_last();
  // The cluster's members are final.
  void close_cluster();
  // Clears what the closed cluster left, touching only its marked blocks and nets.
  void reset();

private:
  void init_gain_mode(float avg_dens, const ArchitectureParams& arch, const ClusterParams& params,
                      Console& console);
  void init_block_arrays();
  void init_net_arrays(int cluster_size);
  void init_unclustered_counts();
  void count_unclustered(int block, int delta);
  void materialize_lazy_sink(int block);
  void materialize_all_lazy();
  void note_sinks_of_lazy_net(int net);
  void before_other_attraction(int block);
  void after_other_attraction(int block);

  const Netlist* netlist_;
  const ClockNets* is_clock_;
  ClusterEvents* events_;
  const GainMode* mode_ = nullptr;
  GainWeights weights_;
  int first_clusterable_block_ = OPEN;

  // Per block.
  std::vector<int> cluster_of_block_;
  // One bit per block repeats whether `cluster_of_block_` (which the timing analysis reads as a
  // whole) is UNCLUSTERED, for the tests made block by block: a net entering a cluster meets
  // mostly clustered blocks, and the bits of all blocks stay in cache where their records would
  // not.
  void set_cluster(int block, int cluster) {
    cluster_of_block_[block] = cluster;
    uint64_t bit = uint64_t{1} << (block & 63);
    uint64_t& word = unclustered_bits_[static_cast<size_t>(block) >> 6];
    word = cluster == UNCLUSTERED ? word | bit : word & ~bit;
  }
  std::vector<uint64_t> unclustered_bits_;
  std::vector<Attraction> attraction_;

  // Per net.
  // What the clustering keeps of a net, side by side: a pin joining the cluster reads and writes
  // most of it at once.
  struct alignas(16) NetCounts {
    int pins_in_cluster = 0;  // of the cluster under construction
    int unclustered = 0;      // unclustered logic blocks among the pins attraction visits
    int clusters_spanned = 0; // over the run
    uint8_t output_in_cluster = 0;
    uint8_t feeds_driver = 0; // fixed: the driver is among the net's sinks too
  };
  std::vector<NetCounts> nets_;

  // The cluster under construction.
  std::vector<int> marked_nets_;
  std::vector<int> marked_blocks_;
  std::vector<int> cluster_clock_nets_;
  std::vector<int> cluster_members_;
  int num_cluster_members_ = 0;
  int net_entries_ = 0; // attracting nets that have entered the cluster
  LazyNet lazy_;
  int num_lazy_marked_ = 0; // lazy sinks, marked in effect but absent from `marked_blocks_`
  // Unmarked blocks that were given connection or timing attraction anyway; a later marking
  // must take these values into account.
  std::vector<int> leftover_blocks_;
  // The logic blocks of every net entered lazily so far, with their pin indices: few of the nets
  // are ever entered lazily. `lazy_pins_` is the lazy net's, while there is one.
  std::unordered_map<int, PinIndexTable> pins_of_lazy_nets_;
  const PinIndexTable* lazy_pins_ = nullptr;
};

} // namespace ploxen

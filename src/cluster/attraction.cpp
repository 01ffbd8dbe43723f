/*
 * Maintains the attraction values of blocks while nets enter the cluster under construction.
 * mark_block starts a block's values and attract_again adds to them, while enter_lazily records a
 * single net in `state.lazy`, whose untouched sinks share one weight, entry and gain until
 * materialize writes them out. The candidate search is notified after the state has changed, so it
 * can read the new values. The per-net totals kept by count_unclustered decide which nets are
 * worth entering lazily and how many sinks stay lazy.
 */
#include "cluster/attraction.h"

namespace ploxen {

int attracted_pin_on(const ClusterState& state, const Netlist& netlist, int block, int net) {
  const Block& b = netlist.blocks[block];
  int pins_per_block = state.lut_size + 2;
  // Each block owns a run of lut_size + 2 entries, one per pin including output and clock: with
  // lut_size 4, block 3 starts at entry 18.
  const int* pin_index = state.attracted_pin.data() + static_cast<size_t>(block) * pins_per_block;
  for (int i = 0; i < pins_per_block; ++i) {
    // Pins with a negative index are passed over even when they are on the net, so the result is
    // the first matching pin that attraction visits.
    if (b.nets[i] == net && pin_index[i] >= 0)
      return pin_index[i];
  }
  return -1;
}

float combine_gain(const GainRule& rule, int sharing_count, int connection, float length,
                   float power) {
  // The terms are computed in double and narrowed to float once at the end, so they are not
  // rounded one by one.
  double alpha = rule.alpha;
  double sharing = sharing_count;
  double powergain = power;
  double avg_dens = rule.avg_dens;
  // Without any switching activity the power term has no scale; it then adds nothing.
  auto power_term = [&](double weight) {
    return avg_dens != 0.0 ? weight * powergain / avg_dens : 0.0;
  };
  double gain;
  // The order of the tests sets the priority: connection_driven hides the other modes. With alpha
  // 0.75, connection 2 and sharing 4 it gives 1.5 + 1 = 2.5.
  if (rule.connection_driven) {
    gain = alpha * connection + (1.0 - alpha) * sharing;
  } else if (rule.timing_driven && !rule.power_driven) {
    gain = alpha * length + rule.gain_for_each_net_shared * sharing;
  } else if (rule.timing_driven) {
    gain = alpha * length + rule.gain_for_each_net_shared * sharing +
           power_term(rule.power_gain_for_each_net_shared);
  } else if (rule.power_driven) {
    gain = (1.0 - rule.beta) * sharing + power_term(rule.beta);
  } else {
    gain = sharing;
  }
  return static_cast<float>(gain);
}

// The block must not be marked yet: its values are overwritten rather than added to, and a second
// call would list it twice in marked_blocks.
void mark_block(ClusterRun& run, int block, int net, double weight, int entry, int pin_index) {
  ClusterState& state = run.state;
  state.marked_blocks.push_back(block);
  state.powergain[block] = static_cast<float>(weight);
  state.sharinggain[block] = 1;
  // One shared net minus the external inputs: a block with 3 starts at -2, and two further nets
  // through attract_again bring it to 0.
  state.hillgain[block] = 1 - state.num_ext_inputs[block];
  state.mark_order[block] = attraction_order(entry, pin_index);
  run.search.block_marked(state, block, net);
}

void attract_again(ClusterRun& run, int block, int net, double weight) {
  ClusterState& state = run.state;
  state.powergain[block] = static_cast<float>(state.powergain[block] + weight);
  ++state.sharinggain[block];
  ++state.hillgain[block];
  run.search.block_attracted_again(state, block, net);
}

// Laziness is not stored per block but derived from the lazy net and the marks, so marking or
// clustering a block ends it without further bookkeeping.
bool is_lazy(const ClusterState& state, const Netlist& netlist, int block) {
  return state.lazy.net != OPEN && state.is_unclustered(block) && !state.is_marked(block) &&
         attracted_pin_on(state, netlist, block, state.lazy.net) >= 0;
}

namespace {

void materialize(ClusterRun& run, int block) {
  ClusterState& state = run.state;
  const LazyNet& lazy = state.lazy;
  int pin_index = attracted_pin_on(state, run.netlist, block, lazy.net);
  state.marked_blocks.push_back(block);
  // The block moves from the lazy count to the marked list, so it is accounted for in just one of
  // them.
  --state.num_lazy_marked;
  state.powergain[block] = static_cast<float>(lazy.weight);
  state.sharinggain[block] = 1;
  state.hillgain[block] = 1 - state.num_ext_inputs[block];
  state.mark_order[block] = attraction_order(lazy.entry, pin_index);
  // The value the last recomputation gave it, which a search may still compare.
  state.gain[block] = lazy.gain;
  run.search.block_materialized(state, block, lazy.net);
}

} // namespace

bool materialize_if_lazy(ClusterRun& run, int block) {
  if (!is_lazy(run.state, run.netlist, block))
    return false;
  materialize(run, block);
  return true;
}

// A lazy net must be set, since its number is used as an index without a test.
void materialize_all_lazy(ClusterRun& run) {
  ClusterState& state = run.state;
  int net = state.lazy.net;
  std::span<const int> pins = run.netlist.pins(net);
  for (size_t k = state.net_output_feeds_driving_block_input[net] ? 1 : 0; k < pins.size(); ++k) {
    int u = pins[k];
    if (state.is_unclustered(u) && !state.is_marked(u))
      materialize(run, u);
  }
  // Cleared last, because materialize reads the lazy record for each block it writes out.
  state.lazy.net = OPEN;
}

bool should_enter_lazily(ClusterRun& run, int net, int pin, double weight) {
  const ClusterState& state = run.state;
  int sinks = state.unclustered_on_net[net];
  // The base class threshold is INT_MAX, so no net is entered lazily unless the search in use
  // overrides it.
  if (sinks <= run.search.high_fanout_threshold())
    return false;
  // A driver joining gives connection or timing attraction to every sink at once, which would
  // write them all out right away.
  if (pin == 0 && run.is_clock[net] == 0 &&
      (run.params.connection_driven || run.params.timing_driven))
    return false;
  // The searches rank lazy sinks above every unattracted block, which needs a positive gain.
  float gain = combine_gain(state.rule, 1, 0, 0.0f, static_cast<float>(weight));
  // Written as a negation so that a NaN gain is refused too.
  if (!(gain > 0.0f))
    return false;
  // Only one net is lazy at a time; the larger one stays lazy.
  return state.lazy.net == OPEN || sinks > state.unclustered_on_net[state.lazy.net];
}

void enter_lazily(ClusterRun& run, int net, double weight, int entry) {
  ClusterState& state = run.state;
  // There is room for one lazy net, so the sinks of the earlier one are written out before its
  // record is overwritten. They then stand in marked_blocks, where the loop below finds those that
  // are also on the new net.
  if (state.lazy.net != OPEN)
    materialize_all_lazy(run);
  int visited = 0;
  size_t num_marked = state.marked_blocks.size();
  for (size_t m = 0; m < num_marked; ++m) {
    int u = state.marked_blocks[m];
    if (state.is_unclustered(u) && attracted_pin_on(state, run.netlist, u, net) >= 0) {
      attract_again(run, u, net, weight);
      ++visited;
    }
  }
  // These blocks hold attraction of their own, so the shared lazy values would not describe them.
  // note_leftover can list a block twice; the is_marked test keeps it from being counted twice.
  for (size_t m = 0; m < state.leftover_blocks.size(); ++m) {
    int u = state.leftover_blocks[m];
    if (!state.is_unclustered(u) || state.is_marked(u))
      continue;
    int pin_index = attracted_pin_on(state, run.netlist, u, net);
    if (pin_index < 0)
      continue;
    mark_block(run, u, net, weight, entry, pin_index);
    ++visited;
  }
  LazyNet& lazy = state.lazy;
  lazy.net = net;
  lazy.weight = weight;
  lazy.entry = entry;
  lazy.gain = combine_gain(state.rule, 1, 0, 0.0f, static_cast<float>(weight));
  ++lazy.epoch;
  // The sinks not visited above stay lazy: with 500 unclustered sinks and 12 visited, 488 remain.
  state.num_lazy_marked = state.unclustered_on_net[net] - visited;
  run.search.net_entered_lazily(state);
}

void count_unclustered(ClusterState& state, const Netlist& netlist, int block, int delta) {
  const Block& b = netlist.blocks[block];
  int pins_per_block = state.lut_size + 2;
  const int* pin_index = state.attracted_pin.data() + static_cast<size_t>(block) * pins_per_block;
  for (int i = 0; i < pins_per_block; ++i) {
    // Counts the same pins that attracted_pin_on accepts, so that enter_lazily can subtract its
    // visited blocks from this total.
    if (b.nets[i] != OPEN && pin_index[i] >= 0)
      state.unclustered_on_net[b.nets[i]] += delta;
  }
}

void note_leftover(ClusterState& state, int block) {
  if (!state.is_marked(block))
    state.leftover_blocks.push_back(block);
}

} // namespace ploxen

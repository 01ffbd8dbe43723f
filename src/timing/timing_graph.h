// The timing graph: everything the analyses read of the netlist, settled once when the analysis
// is made and never changed after. Private to this folder.
//
// The graph is the netlist itself: every sink pin of a net is an edge from the net's driver to
// the sink block. Clustering runs hundreds of analyses on one unchanging graph, so the order in
// which each pass's queue visits the blocks is worked out here, and each pass's edges are laid
// out as flat lists in that order; an analysis then streams through them. Blocks are named by
// position (the forward queue's order) wherever a pass reads them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "netlist/netlist.h"
#include "support/thread_pool.h"

namespace ploxen {

// A block whose turn has come in a pass, with the edges it relaxes: [previous end, end) of the
// pass's edge list.
struct ForwardStep {
  int block;      // the driver, by position
  int first_slot; // pin-storage slot of its first sink
  int edges_end;
  bool launches; // a source: its arrivals start from zero
};
struct BackwardStep {
  int block; // the sink, by position
  int edges_end;
  int first_input; // its first timing input; the step's edges are its timing inputs in order
  bool is_sink;    // an initial sink: it stands for one path of its own
  // Its required time is final by its turn, and the arrival at each of its input pins is the
  // one its driver's forward step wrote, so its slacks are taken right there.
  bool settles_slacks;
};

// One pass's edges in its queue's order, and the ways an update reaches them from a block.
template <class Step> struct PassEdges {
  std::vector<Step> steps;
  // Per edge, the block at its far end by position (forward: the sink; backward: the driver),
  // followed by kLookAhead spare entries (position 0) for the passes' early fetches.
  std::vector<int> far_end;
  int num_edges = 0;
  // Per run of kEdgesPerEntry edges, the step of its first edge: an edge's step is found from
  // there among the few steps that start in its run (step_of), instead of keeping one per edge.
  static constexpr int kEdgesPerEntry = 64;
  std::vector<int> step_at_run;
  std::vector<int> step_of_block; // -1 for a block without a step in the pass
  // The edges whose far end is each block, in edge order: block b has [far_begin[b],
  // far_begin[b + 1]) of `far_edges`.
  std::vector<int> far_begin;
  std::vector<int> far_edges;

  // A step's edges are [begin(step), its edges_end).
  int begin(int step) const { return step == 0 ? 0 : steps[step - 1].edges_end; }
  // The step whose edges hold `edge`, of [0, num_edges): one of those from the step of its run's
  // first edge to that of the next run's.
  int step_of(int edge) const {
    const size_t run = static_cast<size_t>(edge) / kEdgesPerEntry;
    const int first = step_at_run[run];
    const int last =
        run + 1 < step_at_run.size() ? step_at_run[run + 1] : static_cast<int>(steps.size()) - 1;
    const auto holds_earlier = [edge](const Step& step) { return step.edges_end <= edge; };
    return static_cast<int>(
        std::partition_point(steps.begin() + first, steps.begin() + last, holds_earlier) -
        steps.begin());
  }
  // Calls visit(edge, step) for each edge of [first, end) in order.
  template <class Visit> void for_each_edge(int first, int end, Visit&& visit) const {
    if (first >= end)
      return;
    for (int s = step_of(first), e = first; e < end; ++s) {
      for (const int step_end = std::min(end, steps[s].edges_end); e < step_end; ++e)
        visit(e, s);
    }
  }
};

// Every block's timing inputs, in block order and pin order within a block: block b owns
// [begin[b], begin[b + 1]). The slacks and criticalities are kept per timing input, in this
// order, which is the order the slack count needs.
struct TimingInputs {
  std::vector<int> begin;
  std::vector<int> slot;    // its pin-storage slot, which holds the block it belongs to
  std::vector<int> of_slot; // per pin slot: the timing input written there, or -1
};

class TimingGraph {
public:
  // Large netlists are built on two threads of `pool` where it can lend one.
  TimingGraph(const Netlist& netlist, const ClockNets& is_clock, ThreadPool* pool = nullptr);
  TimingGraph(const TimingGraph&) = delete;
  TimingGraph& operator=(const TimingGraph&) = delete;

  // The passes fetch the far end of an edge this many edges ahead.
  static constexpr int kLookAhead = 24;

  const Netlist& netlist;
  const int lut_size;
  const ClockNets& is_clock; // owned by the run driver
  size_t pin_stride;         // entries of `net_pin_number` per block (pins 0 .. K)
  std::vector<int> net_pin_number;
  std::vector<uint8_t> is_source; // by block
  std::vector<uint8_t> is_sink;   // by block
  std::vector<int> sinks;         // the initial sinks in block order, by position
  TimingInputs inputs;
  // Blocks are placed in the forward queue's order, then the blocks it never reaches in block
  // order; the passes keep their per-block values by position.
  std::vector<int> position_of_block;
  std::vector<int> block_at_position;
  // A forward step's sinks are its output net's sink pins, which lie side by side in pin
  // storage; a backward step's edges are its block's timing inputs.
  PassEdges<ForwardStep> forward;
  PassEdges<BackwardStep> backward;
  // The fixed bits of a backward edge's code (connection_kinds.h): kLaunchesBit when its driver
  // launches (the bit of the connection kind, delay_model.h), kSinkBit when the driver is an
  // initial sink.
  static constexpr uint8_t kLaunchesBit = 2;
  static constexpr uint8_t kSinkBit = 4;
  // Blocks whose slacks wait for the end of the backward pass, in block order.
  std::vector<int> unsettled_blocks;
  // The forward queue would meet a block more often than its fan-in allows: an analysis fails.
  bool overdiscovered = false;
  // Every block's required time is final by its turn (so in a netlist whose pin lists agree with
  // its blocks): only then may required times be folded block by block.
  bool required_times_final = false;

  size_t pin_slot(int net, int pin) const {
    return static_cast<size_t>(netlist.nets[net].first_pin) + pin;
  }
  int net_pin(int block, int pin) const {
    return net_pin_number[static_cast<size_t>(block) * pin_stride + pin];
  }
  size_t num_positions() const { return block_at_position.size(); }
  // Positions in `nets` of a block's timing inputs, as [first, last]; empty for an input pad.
  void timing_input_positions(const Block& block, int& first, int& last) const;
  int block_in_count(int block) const;
  int block_out_count(int block) const;
  // The block whose turn an edge of a pass belongs to.
  int forward_edge_driver(int edge) const {
    return block_at_position[forward.steps[forward.step_of(edge)].block];
  }
  int backward_edge_sink(int edge) const {
    return block_at_position[backward.steps[backward.step_of(edge)].block];
  }
  // The pin slot a forward edge of step s writes its arrival to. A net has one driver, so no two
  // edges write one slot, and the pin arrivals are the forward edges' arrivals.
  size_t forward_edge_slot(int edge, int s) const {
    return static_cast<size_t>(forward.steps[s].first_slot) + (edge - forward.begin(s));
  }

private:
  // The phases of building, in order (timing_graph.cpp, sweep_orders.cpp).
  void load_net_pin_numbers();
  void load_sources_and_sinks();
  void load_timing_inputs(std::vector<int>& input_driver);
  void load_forward_sweep();
  void place_blocks(const std::vector<int>& queue, const std::vector<uint8_t>& queued);
  void load_backward_sweep(const std::vector<int>& input_driver, std::vector<int>& turn_of_block);
  void mark_settled_steps(const std::vector<int>& turn_of_block,
                          const std::vector<int>& input_driver, const std::vector<int>& writer);
  std::vector<int> driver_writing_slots() const;
  void name_blocks_by_position();
  template <class Step> void load_edge_maps(PassEdges<Step>& pass);
  void pad_for_look_ahead();
  void release_spare_capacity();
  bool propagates(int block) const;
};

} // namespace ploxen

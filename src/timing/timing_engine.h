// The machinery behind TimingAnalysis (timing_analysis.h), private to this folder.
//
// The timing graph is the netlist itself: every sink pin of a net is an edge from the net's
// driver to the sink block. Clustering runs hundreds of analyses on one unchanging graph, so
// everything that depends on the graph alone is settled once, when the analysis is built: the
// order in which each pass's queue visits the blocks, and flat edge lists laid out in that order.
// An analysis then streams through those lists; only the delays (which follow the clustering)
// and the values derived from them are recomputed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "netlist/cluster_map.h"
#include "netlist/netlist.h"
#include "support/console.h"
#include "support/file_io.h"
#include "support/thread_team.h"
#include "timing/critical_path_walk.h"
#include "timing/heapsort.h"
#include "timing/level_order.h"
#include "timing/sweep_choice.h"
#include "timing/timing_analysis.h"
#include "timing/timing_delays.h"
#include "timing/update_budget.h"

namespace ploxen {

// The calls of TimingAnalysis are the public members of the same names below.
class TimingEngine final : public TimingAnalysis {
public:
  TimingEngine(const Netlist& netlist, const ClockNets& is_clock, Console& console);
  TimingEngine(const TimingEngine&) = delete;
  TimingEngine& operator=(const TimingEngine&) = delete;

  AnalysisSummary calculate_timing_information(const TimingDelays& delays,
                                               std::span<const int> cluster_of_block);
  CriticalPath critical_path(int critical_path_end, std::span<const int> cluster_of_block) {
    return walk_.walk(*this, netlist_, critical_path_end, cluster_of_block);
  }
  // Positions in `nets` of a block's timing inputs, as [first, last]; empty for an input pad.
  void timing_input_positions(const Block& block, int& first, int& last) const;

  int get_net_pin_number(int block, int pin) const {
    return net_pin_number_[static_cast<size_t>(block) * pin_stride_ + pin];
  }
  // A pin that is no timing input, and any pin before the first analysis, has -1.
  float get_net_pin_forward_criticality(int net, int pin) const;
  float get_net_pin_backward_criticality(int net, int pin) const;
  int get_most_critical_unclustered_block(std::span<const int> cluster_of_block);

  // A whole sweep of a large netlist with wide levels shares each level of blocks among a few
  // threads; the values are the same as from one thread. The number follows the netlist's size
  // and shape unless set here, for every sweep (1: a single thread, in step order); then levels
  // of fewer than `narrow_level` blocks are folded by one thread of the team.
  void set_sweep_threads(int threads, int narrow_level = 0) {
    sweep_threads_ = threads;
    sweep_threads_set_ = true;
    narrow_level_ = narrow_level;
    forward_level_chunks_.clear();
    backward_level_chunks_.clear();
    team_.reset();
  }

  // What the latest analysis left behind, for inspection.
  float arrival_time(int block) const {
    return records_[position_of_block_[block]].arrival.arrival_time;
  }
  float required_time(int block) const {
    return records_[position_of_block_[block]].required.required_time;
  }
  int num_paths_from_sources(int block) const {
    return records_[position_of_block_[block]].arrival.num_paths_from_sources;
  }
  int num_paths_to_sinks(int block) const {
    return records_[position_of_block_[block]].required.num_paths_to_sinks;
  }
  float criticality(int block) const {
    return criticalities_stale_ ? block_criticality(block, cluster_seen_) : criticality_[block];
  }
  float pin_arrival_time(int net, int pin) const { return pin_arrival_time_[pin_slot(net, pin)]; }
  float pin_slack(int net, int pin) const {
    const int input = input_of_slot_[pin_slot(net, pin)];
    return input < 0 ? -1.0f : input_slack_[input];
  }
  // The blocks by decreasing criticality (sorted on demand).
  std::span<const int> blocks_by_criticality();
  bool is_source(int block) const { return block_is_in_initial_source_q_[block] != 0; }
  bool is_sink(int block) const { return block_is_in_initial_sink_q_[block] != 0; }
  int block_in_count(int block) const;
  int block_out_count(int block) const;

private:
  // What the forward pass reads and writes at a block, and what the backward pass does, side by
  // side in one record of half a cache line: the far end of an edge is met in no orderly
  // sequence, and each pass then finds there in one fetch all it reads of the far end (its values
  // and its cluster), as the backward pass finds a driver's arrival time for the path-count tie
  // test next to its required time. `most_paths` is the largest count the block held during the
  // pass: the largest of them is the pass's largest path count.
  struct ArrivalState {
    float arrival_time = -1.0f;
    int num_paths_from_sources = 1;
    int most_paths = 0;
    int cluster = -1; // the block's cluster as the latest analysis saw it
  };
  struct RequiredState {
    float required_time = 10000.0f;
    int num_paths_to_sinks = 1;
    int most_paths = 0;
    float smallest_slack = 0.0f; // the smallest slack of the block's inputs
  };
  struct alignas(32) PositionRecord {
    ArrivalState arrival;
    RequiredState required;
  };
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
  struct ForwardResult {
    float critical_delay = 0.0f; // T
    int critical_block = 0;      // w
    float delay_sum = 0.0f;      // S, summed in single precision
    int64_t connections = 0;     // c
    int max_paths = 0;           // F
  };
  struct ScalingTerms {
    float paths;    // path-count term
    float distance; // arrival-time term
  };
  // What the latest analysis leaves for the criticalities, which are worked out when asked for.
  struct CriticalityBasis {
    bool ready = false;          // no analysis yet
    float largest_slack = 0.0f;  // E
    double total_paths = 0.0;    // F + R
    float critical_delay = 0.0f; // T
  };
  struct SlackResult {
    float smallest = 10000.0f; // D
    int num_smallest = 0;      // n_D
    float largest = 0.0f;      // E
  };
  // What an analysis needs to know of a run of consecutive entries (forward edges or timing
  // inputs) to pass over it in a fold that visits them in order; see incremental_analysis.cpp.
  struct EdgeChunk {
    float latest = 0.0f; // the latest candidate arrival (not a number passed over)
    int local = 0;       // connections inside a cluster
  };
  struct SlackChunk {
    float smallest = 0.0f; // not a number passed over
    float largest = 0.0f;
    int zeros = 0;
  };
  // The largest `most_paths` of a pass's records, kept per chunk of kChunk positions, so that
  // after an update only the chunks of the blocks it folded again are looked at again.
  struct PathCountMaxima {
    std::vector<int> most;
    std::vector<uint8_t> stale;

    void mark(int position) { stale[position / kChunk] = 1; }
    void mark_all() { std::fill(stale.begin(), stale.end(), 1); }
    // `most_at(p)` is the count of position p, of `size`.
    template <class MostAt> int largest(size_t size, MostAt&& most_at) {
      int result = 0;
      for (size_t c = 0; c < most.size(); ++c) {
        if (stale[c]) {
          const size_t end = std::min(size, (c + 1) * kChunk);
          int chunk_most = 0;
          for (size_t p = c * kChunk; p < end; ++p)
            chunk_most = std::max(chunk_most, most_at(p));
          most[c] = chunk_most;
          stale[c] = 0;
        }
        result = std::max(result, most[c]);
      }
      return result;
    }
  };
  // The work list of one pass of an update: blocks whose values must be folded again, those with
  // a step in the pass taken in step order, the others at the end.
  struct UpdateQueue {
    std::vector<uint8_t> pending; // by position
    std::vector<int> steps;       // a heap of step numbers, smallest on top
    std::vector<int> after_steps; // positions

    // Queues a block once: by its step, or for the end when `step` is -1.
    void add(int position, int step) {
      if (pending[position])
        return;
      pending[position] = 1;
      if (step < 0) {
        after_steps.push_back(position);
        return;
      }
      steps.push_back(step);
      std::push_heap(steps.begin(), steps.end(), std::greater<int>());
    }
    // Forgets everything queued; `position_of_step` names the block of a step.
    template <class PositionOfStep> void clear(PositionOfStep&& position_of_step) {
      for (int s : steps)
        pending[position_of_step(s)] = 0;
      for (int position : after_steps)
        pending[position] = 0;
      steps.clear();
      after_steps.clear();
    }
  };
  // Seed selection usually reads only the first few places of the order; see critical_order.cpp.
  struct CriticalOrder {
    std::vector<int> index;                     // the blocks by decreasing criticality
    size_t known = 0;                           // places of `index` settled so far
    bool sorted = true;                         // all of `index` is settled
    std::vector<std::pair<float, int>> largest; // workspace: the largest values, with blocks
    std::vector<std::pair<float, int>> heap;    // workspace of the sort
  };

  size_t pin_slot(int net, int pin) const {
    return static_cast<size_t>(netlist_.nets[net].first_pin) + pin;
  }
  // Building (timing_graph.cpp, sweep_orders.cpp, connection_locality.cpp).
  void load_net_pin_numbers();
  void load_sources_and_sinks();
  bool propagates(int block) const;
  void load_timing_inputs();
  void load_forward_sweep();
  void place_blocks(const std::vector<int>& queue, const std::vector<uint8_t>& queued);
  void load_backward_sweep();
  void mark_settled_steps(const std::vector<int>& turn_of_block);
  std::vector<int> driver_writing_slots() const;
  void name_blocks_by_position();
  void load_position_records();
  void load_connection_lists();
  void pad_for_look_ahead();
  void release_spare_capacity();
  void load_input_owners();
  void group_by_block(const std::vector<int>& near, std::vector<int>& begin,
                      std::vector<int>& grouped) const;
  // The block whose turn an edge of a pass belongs to.
  int forward_edge_driver(int edge) const {
    return block_at_position_[forward_steps_[forward_edge_step_[edge]].block];
  }
  int backward_edge_sink(int edge) const {
    return block_at_position_[backward_steps_[backward_edge_step_[edge]].block];
  }

  // One analysis (connection_locality.cpp, timing_passes.cpp, criticality.cpp).
  void refresh_connection_locality(std::span<const int> cluster_of_block);
  void refresh_connections_of_changed_blocks(std::span<const int> cluster_of_block);
  void list_flips_at(int block, std::span<const int> cluster_of_block,
                     std::vector<uint64_t>& flips) const;
  void set_forward_local(int edge, uint8_t local);
  void set_backward_local(int edge, uint8_t local);
  ForwardResult forward_pass(const TimingDelays& delays);
  ForwardResult forward_pass_in_step_order(const TimingDelays& delays);
  int sink_arrival_sum() const;
  int backward_pass(const TimingDelays& delays, float critical_delay);
  int backward_pass_in_step_order(const TimingDelays& delays, float critical_delay);
  template <class Sweep> void timed_sweep(SweepChoice& choice, Sweep&& sweep);
  float take_slacks(int first_input, int end_input, float required_time);
  void take_unsettled_slacks();
  SlackResult summarize_slacks();

  // Whole sweeps level by level on a team of threads (backward_levels.cpp, forward_levels.cpp).
  struct BackwardLevelBlock {
    int position;
    int pulls_end; // its fan-out connections are [previous end, end) of `backward_pulls_`
    // Its backward step's edges [first_edge, edges_end) and its first timing input, when the
    // step takes the block's slacks (else first_edge == edges_end).
    int first_edge;
    int edges_end;
    int first_input;
    bool is_sink;
  };
  struct ForwardLevelBlock {
    int position;
    int pulls_end; // its input connections are [previous end, end) of `forward_pulls_`
  };
  int sweep_threads();
  ThreadTeam& sweep_team();
  int64_t narrow_level() const { return narrow_level_; }
  enum class LevelSweep : uint8_t { undecided, used, unused };
  bool sweeps_by_levels(LevelSweep& decision, bool (TimingEngine::*load)());
  bool levels_pay(const LevelOrder& order);
  bool load_backward_levels();
  int backward_pass_by_levels(const TimingDelays& delays, float critical_delay);
  int settle_required_by_pulls(int index, const TimingDelays& delays, float critical_delay);
  void prefetch_backward_block(const BackwardLevelBlock& block) const;
  void prefetch_slack_drivers(const BackwardLevelBlock& block) const;
  bool load_forward_levels();
  ForwardResult forward_pass_by_levels(const TimingDelays& delays);
  int settle_arrival_by_pulls(int index, const TimingDelays& delays);
  void write_edge_arrivals(std::atomic<int>& next_chunk, const TimingDelays& delays);
  void write_edge_arrivals(int first_chunk, int end_chunk, const TimingDelays& delays);

  // Updating the previous analysis where the clustering changed (incremental_analysis.cpp).
  bool can_update(const TimingDelays& delays) const;
  void load_update_lists();
  void forget_changes();
  int64_t update_budget(int64_t connections, LevelSweep sweep);
  bool update_forward(const TimingDelays& delays, ForwardResult& result);
  void drop_forward_updates();
  void update_forward_edge(int edge, const TimingDelays& delays);
  int refold_arrival(int position); // kTimeChanged | kPathsChanged
  void queue_forward(int position);
  bool update_backward(const TimingDelays& delays, float critical_delay);
  int fan_out_of(int position) const {
    const int b = block_at_position_[position];
    return backward_out_begin_[b + 1] - backward_out_begin_[b];
  }
  void drop_backward_updates();
  bool refold_required(int position, const TimingDelays& delays, float critical_delay);
  void queue_backward(int position);
  void mark_slacks_stale(int position);
  void update_slacks();
  ForwardResult fold_forward_edges(const TimingDelays& delays);
  int largest_backward_paths();
  void refresh_slack_chunk(size_t chunk);
  // A step's edges are [step_begin, its edges_end) of its pass's edge list.
  template <class Step> static int step_begin(const std::vector<Step>& steps, int step) {
    return step == 0 ? 0 : steps[step - 1].edges_end;
  }
  void compute_criticalities(); // those of the latest analysis, unless they are already
  float block_criticality(int block, std::span<const int> cluster_of_block) const;
  ScalingTerms scaling_at(int position) const;
  double share_of_largest_slack(float slack) const;
  float criticality_through(int input, int position) const;

  // The order by criticality (critical_order.cpp).
  void forget_critical_order();
  bool settle_critical_order(size_t place);
  void sort_whole_order();
  size_t settle_places_by_value(size_t wanted);

  const Netlist& netlist_;
  int lut_size_;
  const ClockNets& is_clock_; // owned by the run driver
  Console& console_;

  size_t pin_stride_; // entries of `net_pin_number_` per block (pins 0 .. K)
  std::vector<int> net_pin_number_;
  std::vector<uint8_t> block_is_in_initial_source_q_;
  std::vector<uint8_t> block_is_in_initial_sink_q_;
  std::vector<int> initial_sinks_; // in block order; by position once the positions are set
  int initial_num_sources_in_q_ = 0;
  int initial_num_sinks_in_q_ = 0;

  // Every block's timing inputs, in block order and pin order within a block: block b owns
  // [timing_input_begin_[b], timing_input_begin_[b + 1]). The slacks and criticalities are kept
  // per timing input, in this order, which is the order the slack count needs.
  std::vector<int> timing_input_begin_;
  std::vector<int> input_driver_;         // while the sweep orders are built
  std::vector<int> input_owner_position_; // the block the input belongs to, by position
  std::vector<int> input_slot_;
  std::vector<int> input_of_slot_; // per pin slot: the timing input written there, or -1
  std::vector<float> input_slack_;

  // Blocks are placed in the forward queue's order, then the blocks it never reaches in block
  // order; the passes keep their per-block values by position.
  std::vector<int> position_of_block_;
  std::vector<int> block_at_position_;

  // The two passes in queue order. A forward step's sinks are its output net's sink pins, which
  // lie side by side in pin storage; a backward step's edges are its block's timing inputs.
  // Set to fail when the forward queue would meet a block more often than its fan-in allows.
  // The passes fetch the far end of an edge this many edges ahead, and both edge lists end with
  // as many spare entries (position 0) for it.
  static constexpr int kLookAhead = 24;
  bool overdiscovered_ = false;
  std::vector<ForwardStep> forward_steps_;
  std::vector<int> forward_sinks_; // by position
  std::vector<BackwardStep> backward_steps_;
  std::vector<int> backward_drivers_; // by position
  // Blocks whose slacks wait for the end of the backward pass, in block order.
  std::vector<int> unsettled_blocks_;

  // Per edge of each pass, 1 when the connection lies inside one cluster. `cluster_seen_` is the
  // clustering they describe (each position's record keeps its block's entry); the lists reach
  // every edge at a block: its own step's edges, and the edges where it is the far end. A backward
  // edge's byte also tells whether its driver launches (kLaunchBit) and whether it is an initial
  // sink (kSinkBit).
  static constexpr uint8_t kLocalBit = 1;
  static constexpr uint8_t kLaunchBit = 2;
  static constexpr uint8_t kSinkBit = 4;
  std::vector<uint8_t> forward_local_;
  std::vector<uint8_t> backward_code_;
  std::vector<int> cluster_seen_;
  // The blocks whose cluster changed since the previous analysis, and per share of them the
  // connections whose flag is to change: edge << kFlipShift, kFlipBackward for a backward edge,
  // and the new flag.
  static constexpr uint64_t kFlipLocal = 1;
  static constexpr uint64_t kFlipBackward = 2;
  static constexpr int kFlipShift = 2;
  std::vector<int> changed_blocks_;
  std::vector<std::vector<uint64_t>> flips_of_share_;
  std::vector<int> forward_step_of_block_;  // -1 for a block without a forward step
  std::vector<int> backward_step_of_block_; // -1 for a block without a backward step
  std::vector<int> forward_in_begin_;       // per block, into `forward_in_`
  std::vector<int> forward_in_;             // forward edges into a block
  std::vector<int> backward_out_begin_;     // per block, into `backward_out_`
  std::vector<int> backward_out_;           // backward edges from a driver

  std::vector<PositionRecord> records_; // by position
  std::vector<float> pin_arrival_time_; // per pin slot
  std::vector<float> criticality_;
  bool criticalities_stale_ = false; // `criticality_` is not yet that of the latest analysis
  CriticalOrder order_;
  int indexofcrit_ = 0;

  CriticalityBasis basis_;

  // Between two analyses of one clustering run only a few hundred blocks change cluster, and
  // their effect reaches a few hundred more; an analysis with the same delays therefore starts
  // from the values of the previous one and folds again only what changed. The required times
  // all follow the critical delay, so they are updated only while it stays the same, and only
  // where every block's required time is final by its turn (always so in a netlist whose pin
  // lists agree with its blocks). The order-dependent sums and counts are taken again over
  // chunks of kChunk entries, passing over the chunks that cannot affect them.
  static constexpr int kChunk = 64;
  // An update costs about this many times less than a sweep on one thread only while it folds
  // again at most this share of the connections; beyond that it gives way to the sweeps. A sweep
  // by a team leaves the update less room (update_budget).
  static constexpr int kUpdateShareOfSweep = 16;
  bool analysed_ = false;
  TimingDelays analysed_delays_;
  float analysed_critical_delay_ = 0.0f;
  bool required_times_can_update_ = false;
  UpdateBudget forward_budget_;
  UpdateBudget backward_budget_;
  int num_forward_edges_ = 0;
  std::vector<int> forward_edge_step_;
  std::vector<float> forward_edge_arrival_;
  std::vector<int> backward_edge_step_;
  std::vector<int> forward_changed_edges_; // since the previous analysis
  std::vector<int> backward_changed_edges_;
  std::vector<EdgeChunk> edge_chunks_;
  std::vector<uint8_t> edge_chunk_stale_;
  std::vector<SlackChunk> slack_chunks_;
  std::vector<uint8_t> slack_chunk_stale_;
  PathCountMaxima forward_most_paths_;  // over the records' arrival side
  PathCountMaxima backward_most_paths_; // over their required side
  UpdateQueue forward_queue_;
  UpdateQueue backward_queue_;
  std::vector<uint8_t> slacks_stale_; // by position
  std::vector<int> stale_slack_positions_;

  // Per connection, in the pass's edge order at the block that folds it: the far end's position
  // << 1, and a bit for a sink there (backward: it offers the critical delay and one path) or a
  // launching driver (forward: it offers a start from zero and one path). Such a far end is
  // never read, so it does not hold up a level. Whether a connection is local is read from the
  // clusters in the two ends' records.
  static constexpr uint32_t kPullConstantBit = 1;
  static constexpr int kPullShift = 1;
  int sweep_threads_ = 0; // 0: follow the netlist's size
  bool sweep_threads_set_ = false;
  int64_t narrow_level_ = 0; // levels of fewer blocks are folded by one member
  LevelSweep forward_by_levels_ = LevelSweep::undecided;
  LevelSweep backward_by_levels_ = LevelSweep::undecided;
  SweepChoice forward_choice_;
  SweepChoice backward_choice_;
  std::unique_ptr<ThreadTeam> team_;
  std::vector<int> backward_level_begin_; // into the level blocks, one more than there are levels
  std::vector<BackwardLevelBlock> backward_level_blocks_; // by level, by position within one
  std::vector<LevelChunk> backward_level_chunks_;         // laid out at the first level sweep
  std::vector<LevelChunk> forward_level_chunks_;
  std::vector<uint32_t> backward_pulls_;
  std::vector<int> forward_level_begin_;
  std::vector<ForwardLevelBlock> forward_level_blocks_;
  std::vector<uint32_t> forward_pulls_;
  std::vector<int> most_paths_of_member_;

  CriticalPathWalk walk_;
};

} // namespace ploxen

// Static timing analysis of the partly clustered netlist, and the two critical-path reports.
//
// The timing graph is the netlist itself: every sink pin of a net is an edge from the net's
// driver to the sink block. All state is flat: per-block arrays indexed by block, per-pin arrays
// indexed like the netlist's pin storage (a net's `first_pin` plus the pin position), so that an
// analysis is two linear queue-driven walks and allocates nothing once the first one has run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "netlist/console.h"
#include "netlist/file_io.h"
#include "netlist/netlist.h"

namespace ploxen {

struct TimingDelays {
  float block_delay = 0.1f;
  float inter_cluster_net_delay = 1.0f;
  float intra_cluster_net_delay = 0.1f;
};

class TimingAnalysis {
public:
  // Builds the timing graph over the netlist and opens the two report files
  // ("ploxen_critical_path.echo", "ploxen_critical_length.echo").
  TimingAnalysis(const Netlist& netlist, int lut_size, const std::vector<int>& is_clock,
                 Console& console);
  TimingAnalysis(const TimingAnalysis&) = delete;
  TimingAnalysis& operator=(const TimingAnalysis&) = delete;

  // A complete analysis under the current clustering; returns the end block of the critical path
  // and appends a row to the critical-length report.
  int calculate_timing_information(const TimingDelays& delays, int num_clusters,
                                   int num_blocks_clustered, std::span<const int> cluster_of_block);
  // Walks the latest critical path (writing it when `report` is set); 1 when every block on it is
  // clustered, else 0.
  int report_critical_path(const TimingDelays& delays, int critical_path_end, int cluster_size,
                           bool report, std::span<const int> cluster_of_block);

  int get_net_pin_number(int block, int pin) const {
    return net_pin_number_[static_cast<size_t>(block) * pin_stride_ + pin];
  }
  float get_net_pin_forward_criticality(int net, int pin) const {
    return pin_timing_[pin_slot(net, pin)].forward_criticality;
  }
  float get_net_pin_backward_criticality(int net, int pin) const {
    return pin_timing_[pin_slot(net, pin)].backward_criticality;
  }
  int get_most_critical_unclustered_block(std::span<const int> cluster_of_block);

  // Closes the report files (a failed write ends the run).
  void free_path_length_memory();

  // What the latest analysis left behind, for inspection.
  float arrival_time(int block) const { return block_timing_[block].arrival_time; }
  float required_time(int block) const { return block_timing_[block].required_time; }
  int num_paths_from_sources(int block) const {
    return block_timing_[block].num_paths_from_sources;
  }
  int num_paths_to_sinks(int block) const { return block_timing_[block].num_paths_to_sinks; }
  float criticality(int block) const { return criticality_[block]; }
  float pin_arrival_time(int net, int pin) const {
    return pin_timing_[pin_slot(net, pin)].arrival_time;
  }
  float pin_slack(int net, int pin) const { return pin_timing_[pin_slot(net, pin)].slack; }
  std::span<const int> critindexarray() const { return critindexarray_; }
  bool is_source(int block) const { return block_is_in_initial_source_q_[block] != 0; }
  bool is_sink(int block) const { return block_is_in_initial_sink_q_[block] != 0; }
  int block_in_count(int block) const { return block_in_count_[block]; }
  int block_out_count(int block) const { return block_out_count_[block]; }

private:
  // Everything a pass touches at a block, together, since the passes visit blocks in no
  // orderly sequence.
  struct BlockTiming {
    float arrival_time = -1.0f;
    float required_time = 10000.0f;
    int num_paths_from_sources = 1;
    int num_paths_to_sinks = 1;
    int in_remaining = 0;  // fan-in not yet seen by the forward pass
    int out_remaining = 0; // fan-out not yet seen by the backward pass
  };
  // One sink pin of a net; the driver's slot (position 0) is never written.
  struct PinTiming {
    float arrival_time = 0.0f;
    float slack = -1.0f;
    float forward_criticality = -1.0f;
    float backward_criticality = -1.0f;
  };
  struct ForwardResult {
    float critical_delay = 0.0f; // T
    int critical_block = 0;      // w
    float delay_sum = 0.0f;      // S, summed in single precision
    int64_t connections = 0;     // c
    int max_paths = 0;           // F
  };
  // A timing input of a block: the connection's driver and its place in pin storage.
  struct TimingInput {
    int driver;
    int slot;
  };
  // The pin-storage range of the sinks a block passes its arrival time on to.
  struct Fanout {
    int begin = 0;
    int end = 0;
  };
  struct ScalingTerms {
    float paths;    // path-count term
    float distance; // arrival-time term
  };
  struct SlackResult {
    float smallest = 10000.0f; // D
    int num_smallest = 0;      // n_D
    float largest = 0.0f;      // E
  };

  size_t pin_slot(int net, int pin) const {
    return static_cast<size_t>(netlist_.nets[net].first_pin) + pin;
  }
  // Positions in `nets` of a block's timing inputs, as [first, last]; empty for an input pad.
  void timing_input_positions(const Block& block, int& first, int& last) const;
  // Two blocks of one cluster are joined by local routing; pads (-2) share a value, so a
  // pad-to-pad connection is local too, while an unclustered block (-1) is local to nothing.
  static double net_delay(const TimingDelays& delays, std::span<const int> cluster_of_block,
                          int driver, int sink) {
    const int driver_cluster = cluster_of_block[driver];
    const bool local = driver_cluster == cluster_of_block[sink] && driver_cluster != -1;
    return local ? delays.intra_cluster_net_delay : delays.inter_cluster_net_delay;
  }

  void write_length_header();
  void load_net_pin_numbers();
  void load_sources_and_sinks();
  void load_fan_counts();
  void load_timing_inputs();
  void load_fanouts();

  void reset_pass_state();
  ForwardResult forward_pass(const TimingDelays& delays, std::span<const int> cluster_of_block);
  void relax_forward(int driver, int sink, float arrival, ForwardResult& result);
  int sink_arrival_sum() const;
  int backward_pass(const TimingDelays& delays, std::span<const int> cluster_of_block,
                    float critical_delay);
  void relax_backward(int driver, int sink, float required, int& max_paths);
  SlackResult compute_slacks();
  void compute_scaling_terms(int forward_paths, int backward_paths, float critical_delay);
  void compute_criticalities(float largest_slack, std::span<const int> cluster_of_block);
  void write_length_row(int num_clusters, int num_blocks_clustered, const ForwardResult& forward,
                        int num_smallest_slack, int sink_sum);

  int choose_path_input(int block, int& net, float& criticality) const;
  void clear_path_marks();

  const Netlist& netlist_;
  int lut_size_;
  const std::vector<int>& is_clock_; // owned by the run driver
  Console& console_;
  OutputFile critical_report_f_;
  OutputFile length_f_;

  size_t pin_stride_; // entries of `net_pin_number_` per block (pins 0 .. K)
  std::vector<BlockTiming> block_timing_;
  std::vector<int> net_pin_number_;
  std::vector<PinTiming> pin_timing_;
  // Each block's timing inputs, in pin order, as one flat list: block b owns
  // [timing_input_begin_[b], timing_input_begin_[b + 1]).
  std::vector<int> timing_input_begin_;
  std::vector<TimingInput> timing_inputs_;
  std::vector<Fanout> fanout_;

  std::vector<float> criticality_;
  std::vector<int> critindexarray_;
  std::vector<int> block_has_distance_q_;
  std::vector<int> block_has_req_arr_time_q_;
  std::vector<uint8_t> block_is_in_initial_source_q_;
  std::vector<uint8_t> block_is_in_initial_sink_q_;
  std::vector<uint8_t> block_is_in_distance_q_;
  std::vector<uint8_t> block_is_in_req_arr_time_q_;
  std::vector<int> block_in_count_;
  std::vector<int> block_out_count_;
  int initial_num_sources_in_q_ = 0;
  int initial_num_sinks_in_q_ = 0;
  int indexofcrit_ = 0;

  // Allocated by the first analysis and overwritten by every later one.
  std::vector<ScalingTerms> scaling_value_;
  int previous_cluster_ = -1; // cluster number of the latest critical-length row

  // The critical-path walk marks the blocks it has visited, so that a loop ends it.
  std::vector<uint8_t> block_is_on_path_;
  std::vector<int> path_blocks_;
};

// Fills `index` with 0..n-1 (n = index.size()) ordered by non-increasing `value`, with the heap's
// order among ties.
void heapsort(std::span<int> index, std::span<const float> value);

} // namespace ploxen

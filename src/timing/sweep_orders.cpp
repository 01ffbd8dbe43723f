// The order in which each pass's queue meets the blocks. A block joins the forward queue when
// the last of its inputs has been seen, and the backward queue when the last of its fan-out has:
// both depend on fan-in and fan-out counts alone, never on delays, so every analysis walks the
// same order. It is worked out once here, with the queue itself, and kept as flat edge lists in
// that order, so that an analysis needs neither queue flags nor remaining counts.
#include "timing/timing_engine.h"

namespace ploxen {

// Records the steps of the forward queue walk: the sources in block order, then each block whose
// fan-in has all been seen. The walk fails when a block is met more often than its fan-in
// allows; the failure belongs to the analysis, which reports it when it runs.
void TimingEngine::load_forward_sweep() {
  const int num_blocks = netlist_.num_blocks();
  std::vector<int> queue;
  queue.reserve(num_blocks);
  std::vector<uint8_t> queued(block_is_in_initial_source_q_);
  for (int b = 0; b < num_blocks; ++b) {
    if (queued[b])
      queue.push_back(b);
  }
  std::vector<int> remaining(netlist_.blocks.size());
  for (size_t b = 0; b < remaining.size(); ++b)
    remaining[b] = block_in_count(static_cast<int>(b));
  for (size_t head = 0; head < queue.size() && !overdiscovered_; ++head) {
    const int u = queue[head];
    if (!propagates(u))
      continue;
    const Net& out = netlist_.nets[netlist_.blocks[u].nets[0]];
    if (out.num_pins <= 1)
      continue;
    for (int p = 1; p < out.num_pins; ++p) {
      const int v = netlist_.pin_storage[out.first_pin + p];
      forward_sinks_.push_back(v);
      const int left = --remaining[v];
      if (left == 0 && !queued[v]) {
        queued[v] = 1;
        queue.push_back(v);
      } else if (left < 0) {
        overdiscovered_ = true;
        break;
      }
    }
    forward_steps_.push_back({u, static_cast<int>(out.first_pin) + 1,
                              static_cast<int>(forward_sinks_.size()),
                              block_is_in_initial_source_q_[u] != 0});
  }
  place_blocks(queue, queued);
}

// Blocks are placed in the forward queue's order, so that the forward pass reads its drivers in
// sequence and finds each sink near the others recently queued; blocks the queue never reaches
// follow in block order.
void TimingEngine::place_blocks(const std::vector<int>& queue, const std::vector<uint8_t>& queued) {
  block_at_position_ = queue;
  for (int b = 0; b < netlist_.num_blocks(); ++b) {
    if (!queued[b])
      block_at_position_.push_back(b);
  }
  position_of_block_.assign(block_at_position_.size(), 0);
  for (size_t p = 0; p < block_at_position_.size(); ++p)
    position_of_block_[block_at_position_[p]] = static_cast<int>(p);
}

// Records the steps of the backward queue walk: the sinks in block order, then each driver whose
// fan-out has all been seen. Blocks without timing inputs relax nothing and are left out.
void TimingEngine::load_backward_sweep() {
  const int num_blocks = netlist_.num_blocks();
  std::vector<int> queue(initial_sinks_);
  queue.reserve(num_blocks);
  std::vector<int> turn_of_block(num_blocks, -1); // place in the queue
  for (size_t i = 0; i < queue.size(); ++i)
    turn_of_block[queue[i]] = static_cast<int>(i);
  std::vector<int> remaining(netlist_.blocks.size());
  for (size_t b = 0; b < remaining.size(); ++b)
    remaining[b] = block_out_count(static_cast<int>(b));
  backward_drivers_.reserve(input_driver_.size() + kLookAhead);
  backward_steps_.reserve(num_blocks);
  // The walk meets blocks anywhere in the netlist: the records of the blocks a few turns ahead,
  // and of their drivers, are asked for early. (The queue grows only at its end, so what lies
  // ahead of the head is already there or not yet known.)
  constexpr size_t kTurnsAhead = 16;
  for (size_t head = 0; head < queue.size(); ++head) {
    if (head + kTurnsAhead < queue.size())
      __builtin_prefetch(&timing_input_begin_[queue[head + kTurnsAhead]]);
    if (head + kTurnsAhead * 3 / 4 < queue.size())
      __builtin_prefetch(&input_driver_[timing_input_begin_[queue[head + kTurnsAhead * 3 / 4]]]);
    if (head + kTurnsAhead / 2 < queue.size()) {
      const int w = queue[head + kTurnsAhead / 2];
      for (int i = timing_input_begin_[w]; i < timing_input_begin_[w + 1]; ++i) {
        __builtin_prefetch(&remaining[input_driver_[i]]);
        __builtin_prefetch(&turn_of_block[input_driver_[i]]);
      }
    }
    const int v = queue[head];
    const int begin = timing_input_begin_[v], end = timing_input_begin_[v + 1];
    if (begin == end)
      continue;
    for (int i = begin; i < end; ++i) {
      const int u = input_driver_[i];
      backward_drivers_.push_back(u);
      if (--remaining[u] == 0 && turn_of_block[u] < 0) {
        turn_of_block[u] = static_cast<int>(queue.size());
        queue.push_back(u);
      }
    }
    backward_steps_.push_back({v, static_cast<int>(backward_drivers_.size()), begin,
                               block_is_in_initial_sink_q_[v] != 0, false});
  }
  mark_settled_steps(turn_of_block);
}

// A block's required time can change only through an edge it drives. When no such edge comes at
// or after its own turn (always so for a sink, which keeps the critical delay, and so for any
// block of a well-formed netlist, which is queued only after its last fan-out), its required time
// is final by its turn. Its slacks can then be taken there if the arrival at each input pin can
// be had from the driver at hand: the driver's own forward step wrote it. The other blocks with
// timing inputs take their slacks after the pass.
void TimingEngine::mark_settled_steps(const std::vector<int>& turn_of_block) {
  const int num_blocks = netlist_.num_blocks();
  std::vector<uint8_t> changes_late(num_blocks, 0);
  int edge = 0;
  constexpr int kEdgesAhead = 16;
  const int num_edges = static_cast<int>(backward_drivers_.size());
  for (const BackwardStep& step : backward_steps_) {
    const int turn = turn_of_block[step.block];
    for (; edge < step.edges_end; ++edge) {
      if (edge + kEdgesAhead < num_edges)
        __builtin_prefetch(&turn_of_block[backward_drivers_[edge + kEdgesAhead]]);
      const int u = backward_drivers_[edge];
      if (turn_of_block[u] >= 0 && turn_of_block[u] <= turn)
        changes_late[u] = 1;
    }
  }
  // An input pad counts one fan-out whatever its real fan-out, so its required time often
  // changes after its turn; but it has no step that reads it.
  required_times_can_update_ = true;
  for (const BackwardStep& step : backward_steps_) {
    if (changes_late[step.block] && !step.is_sink)
      required_times_can_update_ = false;
  }
  const std::vector<int> writer = driver_writing_slots();
  std::vector<uint8_t> settled(num_blocks, 0);
  constexpr size_t kStepsAhead = 8;
  for (size_t s = 0; s < backward_steps_.size(); ++s) {
    if (s + 2 * kStepsAhead < backward_steps_.size())
      __builtin_prefetch(&timing_input_begin_[backward_steps_[s + 2 * kStepsAhead].block]);
    if (s + kStepsAhead * 3 / 2 < backward_steps_.size()) {
      const int w = backward_steps_[s + kStepsAhead * 3 / 2].block;
      __builtin_prefetch(&input_slot_[timing_input_begin_[w]]);
      __builtin_prefetch(&input_driver_[timing_input_begin_[w]]);
      __builtin_prefetch(&changes_late[w]);
    }
    if (s + kStepsAhead < backward_steps_.size()) {
      const int w = backward_steps_[s + kStepsAhead].block;
      for (int i = timing_input_begin_[w]; i < timing_input_begin_[w + 1]; ++i)
        __builtin_prefetch(&writer[input_slot_[i]]);
    }
    BackwardStep& step = backward_steps_[s];
    const int v = step.block;
    bool settles = step.is_sink || !changes_late[v];
    for (int i = timing_input_begin_[v]; i < timing_input_begin_[v + 1]; ++i)
      settles = settles && writer[input_slot_[i]] == input_driver_[i];
    step.settles_slacks = settles;
    settled[v] = settles;
  }
  for (int b = 0; b < num_blocks; ++b) {
    if (!settled[b] && timing_input_begin_[b] < timing_input_begin_[b + 1])
      unsettled_blocks_.push_back(b);
  }
}

// Per pin slot, the block whose forward step writes its arrival, or -1.
std::vector<int> TimingEngine::driver_writing_slots() const {
  std::vector<int> writer(netlist_.pin_storage.size(), -1);
  int edge = 0;
  for (const ForwardStep& step : forward_steps_) {
    for (int slot = step.first_slot; edge < step.edges_end; ++edge, ++slot)
      writer[slot] = step.block;
  }
  return writer;
}

// From here on the sweeps name blocks by position.
void TimingEngine::name_blocks_by_position() {
  for (ForwardStep& step : forward_steps_)
    step.block = position_of_block_[step.block];
  for (int& sink : forward_sinks_)
    sink = position_of_block_[sink];
  for (BackwardStep& step : backward_steps_)
    step.block = position_of_block_[step.block];
  for (int& driver : backward_drivers_)
    driver = position_of_block_[driver];
  for (int& sink : initial_sinks_)
    sink = position_of_block_[sink];
}

} // namespace ploxen

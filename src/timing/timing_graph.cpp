// Building the timing graph: per-block and per-pin records, sources and sinks, fan-in and fan-out
// counts, the block-pin to net-position map and the timing inputs.
#include <algorithm>

#include "timing/timing_engine.h"

namespace ploxen {

namespace {

bool is_flip_flop(BlockType type) {
  return type == LATCH || type == LUT_AND_LATCH;
}

} // namespace

TimingEngine::TimingEngine(const Netlist& netlist, const ClockNets& is_clock, Console& console)
    : netlist_(netlist), lut_size_(netlist.lut_size), is_clock_(is_clock), console_(console),
      pin_stride_(static_cast<size_t>(netlist.lut_size) + 1), walk_(netlist.num_blocks()) {
  const size_t num_blocks = netlist.blocks.size();
  criticality_.assign(num_blocks, -1.0f);
  order_.index.resize(num_blocks);
  for (size_t i = 0; i < num_blocks; ++i)
    order_.index[i] = static_cast<int>(i);
  order_.known = num_blocks;
  order_.heap.reserve(num_blocks + 1);
  block_is_in_initial_source_q_.assign(num_blocks, 0);
  block_is_in_initial_sink_q_.assign(num_blocks, 0);

  net_pin_number_.assign(num_blocks * pin_stride_, -1);
  load_net_pin_numbers();
  pin_arrival_time_.assign(netlist.pin_storage.size(), 0.0f);
  load_sources_and_sinks();
  load_timing_inputs();
  load_forward_sweep();
  load_backward_sweep();
  name_blocks_by_position();
  load_input_owners();
  load_position_records();
  load_connection_lists();
  load_update_lists();
  pad_for_look_ahead();
  release_spare_capacity();
}

// Large netlists keep their per-block records far beyond the caches, and the far end of an edge
// is anywhere among them, so the passes ask for it a few edges early.
void TimingEngine::pad_for_look_ahead() {
  forward_sinks_.insert(forward_sinks_.end(), kLookAhead, 0);
  backward_drivers_.insert(backward_drivers_.end(), kLookAhead, 0);
}

// The lists built by appending keep only what they hold.
void TimingEngine::release_spare_capacity() {
  for (std::vector<int>* list :
       {&initial_sinks_, &input_slot_, &forward_sinks_, &backward_drivers_, &unsettled_blocks_})
    list->shrink_to_fit();
  forward_steps_.shrink_to_fit();
  backward_steps_.shrink_to_fit();
}

// A connection's backward criticality reads the records of the block the input belongs to, which
// the clustering asks for pin by pin: they are found by position in one look. The drivers by
// block are needed only while the sweep orders are built.
void TimingEngine::load_input_owners() {
  input_owner_position_.resize(input_driver_.size());
  for (int b = 0; b < netlist_.num_blocks(); ++b) {
    for (int i = timing_input_begin_[b]; i < timing_input_begin_[b + 1]; ++i)
      input_owner_position_[i] = position_of_block_[b];
  }
  std::vector<int>().swap(input_driver_);
}

// Before the first analysis every block holds its allocation values; a source arrives at 0.
void TimingEngine::load_position_records() {
  const size_t num_positions = block_at_position_.size();
  records_.assign(num_positions, PositionRecord{});
  for (size_t p = 0; p < num_positions; ++p) {
    const int b = block_at_position_[p];
    if (block_is_in_initial_source_q_[b])
      records_[p].arrival.arrival_time = 0.0f;
  }
}

// The clock pin gets no entry: it is never a timing input.
void TimingEngine::load_net_pin_numbers() {
  for (int n = 0; n < netlist_.num_nets(); ++n) {
    std::span<const int> pins = netlist_.pins(n);
    if (pins.empty() || pins[0] == OPEN)
      continue;
    for (size_t p = 0; p < pins.size(); ++p) {
      const int b = pins[p];
      const Block& block = netlist_.blocks[b];
      int* entries = &net_pin_number_[static_cast<size_t>(b) * pin_stride_];
      if (block.type == INPAD) {
        entries[0] = 0;
      } else if (block.type == OUTPAD) {
        entries[0] = static_cast<int>(p);
      } else if (p == 0) {
        entries[0] = 0;
      } else {
        for (int j = 1; j <= lut_size_; ++j) {
          if (block.nets[j] == n)
            entries[j] = static_cast<int>(p);
        }
      }
    }
  }
}

void TimingEngine::load_sources_and_sinks() {
  initial_num_sources_in_q_ = 0;
  initial_num_sinks_in_q_ = 0;
  for (int i = 0; i < netlist_.num_blocks(); ++i) {
    const Block& block = netlist_.blocks[i];
    const int out = block.nets[0];
    const bool drives_clock = out != OPEN && is_clock_[out] != 0;
    const bool source = block.type == INPAD || is_flip_flop(block.type) ||
                        (block.type != OUTPAD && block.pin_count == 1);
    const bool sink =
        block.type == OUTPAD || is_flip_flop(block.type) || (block.type != INPAD && drives_clock);
    if (source) {
      ++initial_num_sources_in_q_;
      block_is_in_initial_source_q_[i] = 1;
    }
    if (sink) {
      ++initial_num_sinks_in_q_;
      block_is_in_initial_sink_q_[i] = 1;
      initial_sinks_.push_back(i);
    }
  }
}

// The counts follow from the block alone, so they are worked out when asked for rather than
// kept. An input pad counts one fan-out whatever its real fan-out: the backward pass only needs
// it to reach zero once, and pads are never walked through.
int TimingEngine::block_in_count(int b) const {
  const Block& block = netlist_.blocks[b];
  switch (block.type) {
  case OUTPAD:
    return 1;
  case LUT:
    return block.pin_count - 1;
  case LATCH:
  case LUT_AND_LATCH:
    return block.pin_count - 2;
  default: // input pads among them
    return 0;
  }
}

int TimingEngine::block_out_count(int b) const {
  const Block& block = netlist_.blocks[b];
  if (!propagates(b))
    return 0;
  return block.type == INPAD ? 1 : netlist_.nets[block.nets[0]].num_pins - 1;
}

// Output pads and clock generators pass nothing on.
bool TimingEngine::propagates(int b) const {
  const Block& block = netlist_.blocks[b];
  const int out = block.nets[0];
  return block.type != OUTPAD && out != OPEN && is_clock_[out] == 0;
}

// A net without a driver has no pin numbers, so it never becomes a timing input. A net on two
// input pins of one block gives both the same (last) position, so both inputs share one slot.
// Each input's net and its driver lie anywhere: those of the blocks a few ahead are asked for
// early, the net first, then its driver's pin.
void TimingEngine::load_timing_inputs() {
  timing_input_begin_.assign(netlist_.blocks.size() + 1, 0);
  constexpr int kBlocksAhead = 16;
  const int num_blocks = netlist_.num_blocks();
  const auto ask_early = [&](int b, bool driver) {
    const Block& block = netlist_.blocks[b];
    for (int k = 1; k <= lut_size_; ++k) {
      const int x = block.nets[k];
      if (x < 0 || x >= netlist_.num_nets())
        continue;
      if (driver)
        __builtin_prefetch(&netlist_.pin_storage[netlist_.nets[x].first_pin]);
      else
        __builtin_prefetch(&netlist_.nets[x]);
    }
  };
  for (int b = 0; b < num_blocks; ++b) {
    if (b + kBlocksAhead < num_blocks)
      ask_early(b + kBlocksAhead, false);
    if (b + kBlocksAhead / 2 < num_blocks)
      ask_early(b + kBlocksAhead / 2, true);
    const Block& block = netlist_.blocks[b];
    int first, last;
    timing_input_positions(block, first, last);
    for (int k = first; k <= last; ++k) {
      const int x = block.nets[k];
      if (x == OPEN)
        continue;
      const int q = get_net_pin_number(b, k);
      if (q < 0)
        continue;
      input_driver_.push_back(netlist_.driver(x));
      input_slot_.push_back(static_cast<int>(pin_slot(x, q)));
    }
    timing_input_begin_[b + 1] = static_cast<int>(input_driver_.size());
  }
  input_of_slot_.assign(netlist_.pin_storage.size(), -1);
  for (size_t i = 0; i < input_slot_.size(); ++i)
    input_of_slot_[input_slot_[i]] = static_cast<int>(i);
  input_slack_.assign(input_slot_.size(), -1.0f);
}

void TimingEngine::timing_input_positions(const Block& block, int& first, int& last) const {
  if (block.type == OUTPAD) {
    first = 0;
    last = 0;
  } else if (block.type == INPAD) {
    first = 1;
    last = 0;
  } else {
    first = 1;
    last = lut_size_;
  }
}

} // namespace ploxen

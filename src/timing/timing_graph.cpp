// Building the timing graph: per-block and per-pin records, sources and sinks, fan-in and fan-out
// counts, the block-pin to net-position map, and the two report files.
#include "timing/timing_analysis.h"

namespace ploxen {

namespace {

bool is_flip_flop(BlockType type) {
  return type == LATCH || type == LUT_AND_LATCH;
}

} // namespace

TimingAnalysis::TimingAnalysis(const Netlist& netlist, int lut_size,
                               const std::vector<int>& is_clock, Console& console)
    : netlist_(netlist), lut_size_(lut_size), is_clock_(is_clock), console_(console),
      critical_report_f_("ploxen_critical_path.echo", console),
      length_f_("ploxen_critical_length.echo", console),
      pin_stride_(static_cast<size_t>(lut_size) + 1) {
  write_length_header();

  const size_t num_blocks = netlist.blocks.size();
  block_timing_.assign(num_blocks, BlockTiming{});
  criticality_.assign(num_blocks, -1.0f);
  critindexarray_.resize(num_blocks);
  for (size_t i = 0; i < num_blocks; ++i)
    critindexarray_[i] = static_cast<int>(i);
  block_has_distance_q_.assign(num_blocks, -1);
  block_has_req_arr_time_q_.assign(num_blocks, -1);
  block_is_in_initial_source_q_.assign(num_blocks, 0);
  block_is_in_initial_sink_q_.assign(num_blocks, 0);
  block_is_in_distance_q_.assign(num_blocks, 0);
  block_is_in_req_arr_time_q_.assign(num_blocks, 0);
  block_in_count_.assign(num_blocks, 0);
  block_out_count_.assign(num_blocks, 0);
  block_is_on_path_.assign(num_blocks, 0);
  path_blocks_.reserve(num_blocks);

  net_pin_number_.assign(num_blocks * pin_stride_, -1);
  load_net_pin_numbers();
  pin_timing_.assign(netlist.pin_storage.size(), PinTiming{});
  load_sources_and_sinks();
  load_fan_counts();
  load_timing_inputs();
  load_fanouts();
}

void TimingAnalysis::write_length_header() {
  const char* format = "%7s %7s %7s %7s %8s %8s\n";
  length_f_.printf(format, "", "Num", "", "Num", "Avg", "Avg");
  length_f_.printf(format, "Cluster", "Blocks", "Crit", "Crit", "Dist", "Pt to Pt");
  length_f_.printf(format, "Num", "Packed", "Dist", "Conn", "Sinks", "Dist");
  length_f_.printf(format, "-------", "-------", "-------", "-------", "--------", "--------");
}

// The clock pin gets no entry: it is never a timing input.
void TimingAnalysis::load_net_pin_numbers() {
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

void TimingAnalysis::load_sources_and_sinks() {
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
      block_has_distance_q_[initial_num_sources_in_q_++] = i;
      block_is_in_initial_source_q_[i] = 1;
      block_timing_[i].arrival_time = 0.0f;
    }
    if (sink) {
      block_has_req_arr_time_q_[initial_num_sinks_in_q_++] = i;
      block_is_in_initial_sink_q_[i] = 1;
    }
  }
}

// An input pad counts one fan-out whatever its real fan-out: the backward pass only needs it to
// reach zero once, and pads are never walked through.
void TimingAnalysis::load_fan_counts() {
  for (int i = 0; i < netlist_.num_blocks(); ++i) {
    const Block& block = netlist_.blocks[i];
    const int out = block.nets[0];
    switch (block.type) {
    case OUTPAD:
      block_in_count_[i] = 1;
      break;
    case INPAD:
      block_in_count_[i] = 0;
      break;
    case LUT:
      block_in_count_[i] = block.pin_count - 1;
      break;
    case LATCH:
    case LUT_AND_LATCH:
      block_in_count_[i] = block.pin_count - 2;
      break;
    default:
      block_in_count_[i] = 0;
      break;
    }
    if (block.type == OUTPAD || out == OPEN || is_clock_[out] != 0) {
      block_out_count_[i] = 0;
    } else if (block.type == INPAD) {
      block_out_count_[i] = 1;
    } else {
      block_out_count_[i] = netlist_.nets[out].num_pins - 1;
    }
  }
}

// A net without a driver has no pin numbers, so it never becomes a timing input.
void TimingAnalysis::load_timing_inputs() {
  timing_input_begin_.assign(netlist_.blocks.size() + 1, 0);
  timing_inputs_.clear();
  for (int b = 0; b < netlist_.num_blocks(); ++b) {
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
      timing_inputs_.push_back({netlist_.driver(x), static_cast<int>(pin_slot(x, q))});
    }
    timing_input_begin_[b + 1] = static_cast<int>(timing_inputs_.size());
  }
}

// Output pads, clock generators and blocks whose output has no sink pass nothing on.
void TimingAnalysis::load_fanouts() {
  fanout_.assign(netlist_.blocks.size(), Fanout{});
  for (int b = 0; b < netlist_.num_blocks(); ++b) {
    const Block& block = netlist_.blocks[b];
    const int out = block.nets[0];
    if (block.type == OUTPAD || out == OPEN || is_clock_[out] != 0)
      continue;
    const Net& net = netlist_.nets[out];
    if (net.num_pins <= 1)
      continue;
    fanout_[b] = {static_cast<int>(net.first_pin) + 1,
                  static_cast<int>(net.first_pin) + net.num_pins};
  }
}

void TimingAnalysis::timing_input_positions(const Block& block, int& first, int& last) const {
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

void TimingAnalysis::free_path_length_memory() {
  critical_report_f_.close();
  length_f_.close();
  std::vector<BlockTiming>().swap(block_timing_);
  std::vector<int>().swap(net_pin_number_);
  std::vector<PinTiming>().swap(pin_timing_);
  std::vector<float>().swap(criticality_);
  std::vector<int>().swap(critindexarray_);
  std::vector<int>().swap(block_has_distance_q_);
  std::vector<int>().swap(block_has_req_arr_time_q_);
  std::vector<uint8_t>().swap(block_is_in_initial_source_q_);
  std::vector<uint8_t>().swap(block_is_in_initial_sink_q_);
  std::vector<uint8_t>().swap(block_is_in_distance_q_);
  std::vector<uint8_t>().swap(block_is_in_req_arr_time_q_);
  std::vector<int>().swap(block_in_count_);
  std::vector<int>().swap(block_out_count_);
  std::vector<int>().swap(timing_input_begin_);
  std::vector<TimingInput>().swap(timing_inputs_);
  std::vector<Fanout>().swap(fanout_);
  std::vector<uint8_t>().swap(block_is_on_path_);
  std::vector<int>().swap(path_blocks_);
}

} // namespace ploxen

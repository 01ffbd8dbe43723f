// Building the timing graph: sources and sinks, fan-in and fan-out counts, the block-pin to
// net-position map, the timing inputs and the maps from blocks to the edges at them.
#include <algorithm>
#include <atomic>
#include <memory>

#include "support/thread_team.h"
#include "timing/timing_graph.h"

namespace ploxen {

namespace {

bool is_flip_flop(BlockType type) {
  return type == LATCH || type == LUT_AND_LATCH;
}

// A second thread pays for itself from about this many pins on.
constexpr size_t kPinsWorthATeam = size_t{1} << 16;

std::unique_ptr<ThreadTeam> building_team(ThreadPool* pool, const Netlist& netlist) {
  if (pool == nullptr || pool->budget() < 2 || netlist.pin_storage.size() < kPinsWorthATeam)
    return nullptr;
  return std::make_unique<ThreadTeam>(*pool, 2);
}

// The two tasks side by side where there is a team (whichever member comes takes the next
// one), else one after the other. They write disjoint members of the graph.
template <class First, class Second>
void side_by_side(ThreadTeam* team, First&& first, Second&& second) {
  if (team == nullptr) {
    first();
    second();
    return;
  }
  std::atomic<int> next{0};
  auto job = [&](int) {
    for (int task; (task = next.fetch_add(1, std::memory_order_relaxed)) < 2;) {
      if (task == 0)
        first();
      else
        second();
    }
  };
  team->run_with_any(job);
}

} // namespace

// The phases in order: what each reads is settled by those before it. The forward queue's walk
// reads the blocks and nets alone, so it goes side by side with the pin numbers, the timing
// inputs and the backward queue's walk, which read each other's results; so do the maps of the
// two passes.
TimingGraph::TimingGraph(const Netlist& netlistin, const ClockNets& is_clockin, ThreadPool* pool)
    : netlist(netlistin), lut_size(netlistin.lut_size), is_clock(is_clockin),
      pin_stride(static_cast<size_t>(netlistin.lut_size) + 1) {
  const std::unique_ptr<ThreadTeam> team = building_team(pool, netlistin);
  std::vector<int> input_driver;  // per timing input, while the sweep orders are built
  std::vector<int> turn_of_block; // place in the backward queue, by block
  load_sources_and_sinks();
  side_by_side(
      team.get(),
      [&] {
        load_net_pin_numbers();
        load_timing_inputs(input_driver);
        load_backward_sweep(input_driver, turn_of_block);
      },
      [&] { load_forward_sweep(); });
  mark_settled_steps(turn_of_block, input_driver, driver_writing_slots());
  name_blocks_by_position();
  side_by_side(
      team.get(), [&] { load_edge_maps(forward); }, [&] { load_edge_maps(backward); });
  pad_for_look_ahead();
  release_spare_capacity();
}

// Large netlists keep their per-block records far beyond the caches, and the far end of an edge
// is anywhere among them, so the passes ask for it a few edges early.
void TimingGraph::pad_for_look_ahead() {
  forward.far_end.insert(forward.far_end.end(), kLookAhead, 0);
  backward.far_end.insert(backward.far_end.end(), kLookAhead, 0);
}

// The lists built by appending keep only what they hold.
void TimingGraph::release_spare_capacity() {
  for (std::vector<int>* list :
       {&sinks, &inputs.slot, &forward.far_end, &backward.far_end, &unsettled_blocks})
    list->shrink_to_fit();
  forward.steps.shrink_to_fit();
  backward.steps.shrink_to_fit();
}

// The clock pin gets no entry: it is never a timing input. The pin lists lie in net order, and
// the blocks on them anywhere: the block of the pin a few slots ahead, and its entries, are
// asked for early.
void TimingGraph::load_net_pin_numbers() {
  net_pin_number.assign(netlist.blocks.size() * pin_stride, -1);
  constexpr size_t kSlotsAhead = 16;
  const std::vector<int>& storage = netlist.pin_storage;
  const auto ask_early = [&](size_t slot) {
    if (slot >= storage.size() || storage[slot] < 0)
      return;
    const int b = storage[slot];
    __builtin_prefetch(&netlist.blocks[b].nets);
    __builtin_prefetch(&net_pin_number[static_cast<size_t>(b) * pin_stride], 1);
  };
  for (int n = 0; n < netlist.num_nets(); ++n) {
    std::span<const int> pins = netlist.pins(n);
    if (pins.empty() || pins[0] == OPEN)
      continue;
    for (size_t p = 0; p < pins.size(); ++p) {
      ask_early(pin_slot(n, static_cast<int>(p)) + kSlotsAhead);
      const int b = pins[p];
      const Block& block = netlist.blocks[b];
      int* entries = &net_pin_number[static_cast<size_t>(b) * pin_stride];
      if (block.type == INPAD) {
        entries[0] = 0;
      } else if (block.type == OUTPAD) {
        entries[0] = static_cast<int>(p);
      } else if (p == 0) {
        entries[0] = 0;
      } else {
        for (int j = 1; j <= lut_size; ++j) {
          if (block.nets[j] == n)
            entries[j] = static_cast<int>(p);
        }
      }
    }
  }
}

void TimingGraph::load_sources_and_sinks() {
  is_source.assign(netlist.blocks.size(), 0);
  is_sink.assign(netlist.blocks.size(), 0);
  for (int i = 0; i < netlist.num_blocks(); ++i) {
    const Block& block = netlist.blocks[i];
    const int out = block.nets[0];
    const bool drives_clock = out != OPEN && is_clock[out] != 0;
    const bool source = block.type == INPAD || is_flip_flop(block.type) ||
                        (block.type != OUTPAD && block.pin_count == 1);
    const bool sink =
        block.type == OUTPAD || is_flip_flop(block.type) || (block.type != INPAD && drives_clock);
    is_source[i] = source;
    is_sink[i] = sink;
    if (sink)
      sinks.push_back(i);
  }
}

// The counts follow from the block alone, so they are worked out when asked for rather than
// kept. An input pad counts one fan-out whatever its real fan-out: the backward pass only needs
// it to reach zero once, and pads are never walked through.
int TimingGraph::block_in_count(int b) const {
  const Block& block = netlist.blocks[b];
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

int TimingGraph::block_out_count(int b) const {
  const Block& block = netlist.blocks[b];
  if (!propagates(b))
    return 0;
  return block.type == INPAD ? 1 : netlist.nets[block.nets[0]].num_pins - 1;
}

// Output pads and clock generators pass nothing on.
bool TimingGraph::propagates(int b) const {
  const Block& block = netlist.blocks[b];
  const int out = block.nets[0];
  return block.type != OUTPAD && out != OPEN && is_clock[out] == 0;
}

// A net without a driver has no pin numbers, so it never becomes a timing input. A net on two
// input pins of one block gives both the same (last) position, so both inputs share one slot.
// Each input's net and its driver lie anywhere: those of the blocks a few ahead are asked for
// early, the net first, then its driver's pin.
void TimingGraph::load_timing_inputs(std::vector<int>& input_driver) {
  inputs.begin.assign(netlist.blocks.size() + 1, 0);
  constexpr int kBlocksAhead = 16;
  const int num_blocks = netlist.num_blocks();
  const auto ask_early = [&](int b, bool driver) {
    const Block& block = netlist.blocks[b];
    for (int k = 1; k <= lut_size; ++k) {
      const int x = block.nets[k];
      if (x < 0 || x >= netlist.num_nets())
        continue;
      if (driver)
        __builtin_prefetch(&netlist.pin_storage[netlist.nets[x].first_pin]);
      else
        __builtin_prefetch(&netlist.nets[x]);
    }
  };
  for (int b = 0; b < num_blocks; ++b) {
    if (b + kBlocksAhead < num_blocks)
      ask_early(b + kBlocksAhead, false);
    if (b + kBlocksAhead / 2 < num_blocks)
      ask_early(b + kBlocksAhead / 2, true);
    const Block& block = netlist.blocks[b];
    int first, last;
    timing_input_positions(block, first, last);
    for (int k = first; k <= last; ++k) {
      const int x = block.nets[k];
      if (x == OPEN)
        continue;
      const int q = net_pin(b, k);
      if (q < 0)
        continue;
      input_driver.push_back(netlist.driver(x));
      inputs.slot.push_back(static_cast<int>(pin_slot(x, q)));
    }
    inputs.begin[b + 1] = static_cast<int>(input_driver.size());
  }
  inputs.of_slot.assign(netlist.pin_storage.size(), -1);
  for (size_t i = 0; i < inputs.slot.size(); ++i)
    inputs.of_slot[inputs.slot[i]] = static_cast<int>(i);
}

void TimingGraph::timing_input_positions(const Block& block, int& first, int& last) const {
  if (block.type == OUTPAD) {
    first = 0;
    last = 0;
  } else if (block.type == INPAD) {
    first = 1;
    last = 0;
  } else {
    first = 1;
    last = lut_size;
  }
}

} // namespace ploxen

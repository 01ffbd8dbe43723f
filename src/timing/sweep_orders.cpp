// The order in which each pass's queue meets the blocks. A block joins the forward queue when
// the last of its inputs has been seen, and the backward queue when the last of its fan-out has:
// both depend on fan-in and fan-out counts alone, never on delays, so every analysis walks the
// same order. It is worked out once here, with the queue itself, and kept as flat edge lists in
// that order, so that an analysis needs neither queue flags nor remaining counts.
#include "timing/timing_graph.h"

namespace ploxen {

// Records the steps of the forward queue walk: the sources in block order, then each block whose
// fan-in has all been seen. The walk fails when a block is met more often than its fan-in
// allows; the failure belongs to the analysis, which reports it when it runs.
void TimingGraph::load_forward_sweep() {
  const int num_blocks = netlist.num_blocks();
  std::vector<int> queue;
  queue.reserve(num_blocks);
  std::vector<uint8_t> queued(is_source);
  for (int b = 0; b < num_blocks; ++b) {
    if (queued[b])
      queue.push_back(b);
  }
  // The lists are made as long as they can get, so that they are never copied while growing
  // (the backward walk runs beside this one).
  std::vector<int> remaining(netlist.blocks.size());
  size_t most_edges = 0;
  for (size_t b = 0; b < remaining.size(); ++b) {
    remaining[b] = block_in_count(static_cast<int>(b));
    if (propagates(static_cast<int>(b)))
      most_edges +=
          static_cast<size_t>(std::max(0, netlist.nets[netlist.blocks[b].nets[0]].num_pins - 1));
  }
  forward.far_end.reserve(most_edges + kLookAhead);
  forward.steps.reserve(num_blocks);
  for (size_t head = 0; head < queue.size() && !overdiscovered; ++head) {
    const int u = queue[head];
    if (!propagates(u))
      continue;
    const Net& out = netlist.nets[netlist.blocks[u].nets[0]];
    if (out.num_pins <= 1)
      continue;
    for (int p = 1; p < out.num_pins; ++p) {
      const int v = netlist.pin_storage[out.first_pin + p];
      forward.far_end.push_back(v);
      const int left = --remaining[v];
      if (left == 0 && !queued[v]) {
        queued[v] = 1;
        queue.push_back(v);
      } else if (left < 0) {
        overdiscovered = true;
        break;
      }
    }
    forward.steps.push_back({u, static_cast<int>(out.first_pin) + 1,
                             static_cast<int>(forward.far_end.size()), is_source[u] != 0});
  }
  place_blocks(queue, queued);
}

// Blocks are placed in the forward queue's order, so that the forward pass reads its drivers in
// sequence and finds each sink near the others recently queued; blocks the queue never reaches
// follow in block order.
void TimingGraph::place_blocks(const std::vector<int>& queue, const std::vector<uint8_t>& queued) {
  block_at_position = queue;
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    if (!queued[b])
      block_at_position.push_back(b);
  }
  position_of_block.assign(block_at_position.size(), 0);
  for (size_t p = 0; p < block_at_position.size(); ++p)
    position_of_block[block_at_position[p]] = static_cast<int>(p);
}

// Records the steps of the backward queue walk: the sinks in block order, then each driver whose
// fan-out has all been seen. Blocks without timing inputs relax nothing and are left out.
void TimingGraph::load_backward_sweep(const std::vector<int>& input_driver,
                                      std::vector<int>& turn_of_block) {
  const int num_blocks = netlist.num_blocks();
  std::vector<int> queue(sinks);
  queue.reserve(num_blocks);
  turn_of_block.assign(num_blocks, -1);
  for (size_t i = 0; i < queue.size(); ++i)
    turn_of_block[queue[i]] = static_cast<int>(i);
  std::vector<int> remaining(netlist.blocks.size());
  for (size_t b = 0; b < remaining.size(); ++b)
    remaining[b] = block_out_count(static_cast<int>(b));
  backward.far_end.reserve(input_driver.size() + kLookAhead);
  backward.steps.reserve(num_blocks);
  // The walk meets blocks anywhere in the netlist: the records of the blocks a few turns ahead,
  // and of their drivers, are asked for early. (The queue grows only at its end, so what lies
  // ahead of the head is already there or not yet known.)
  constexpr size_t kTurnsAhead = 16;
  for (size_t head = 0; head < queue.size(); ++head) {
    if (head + kTurnsAhead < queue.size())
      __builtin_prefetch(&inputs.begin[queue[head + kTurnsAhead]]);
    if (head + kTurnsAhead * 3 / 4 < queue.size())
      __builtin_prefetch(&input_driver[inputs.begin[queue[head + kTurnsAhead * 3 / 4]]]);
    if (head + kTurnsAhead / 2 < queue.size()) {
      const int w = queue[head + kTurnsAhead / 2];
      for (int i = inputs.begin[w]; i < inputs.begin[w + 1]; ++i) {
        __builtin_prefetch(&remaining[input_driver[i]]);
        __builtin_prefetch(&turn_of_block[input_driver[i]]);
      }
    }
    const int v = queue[head];
    const int begin = inputs.begin[v], end = inputs.begin[v + 1];
    if (begin == end)
      continue;
    for (int i = begin; i < end; ++i) {
      const int u = input_driver[i];
      backward.far_end.push_back(u);
      if (--remaining[u] == 0 && turn_of_block[u] < 0) {
        turn_of_block[u] = static_cast<int>(queue.size());
        queue.push_back(u);
      }
    }
    backward.steps.push_back(
        {v, static_cast<int>(backward.far_end.size()), begin, is_sink[v] != 0, false});
  }
}

// A block's required time can change only through an edge it drives. When no such edge comes at
// or after its own turn (always so for a sink, which keeps the critical delay, and so for any
// block of a well-formed netlist, which is queued only after its last fan-out), its required time
// is final by its turn. Its slacks can then be taken there if the arrival at each input pin can
// be had from the driver at hand: the driver's own forward step wrote it. The other blocks with
// timing inputs take their slacks after the pass.
void TimingGraph::mark_settled_steps(const std::vector<int>& turn_of_block,
                                     const std::vector<int>& input_driver,
                                     const std::vector<int>& writer) {
  const int num_blocks = netlist.num_blocks();
  std::vector<uint8_t> changes_late(num_blocks, 0);
  int edge = 0;
  constexpr int kEdgesAhead = 16;
  const int num_edges = static_cast<int>(backward.far_end.size());
  for (const BackwardStep& step : backward.steps) {
    const int turn = turn_of_block[step.block];
    for (; edge < step.edges_end; ++edge) {
      if (edge + kEdgesAhead < num_edges)
        __builtin_prefetch(&turn_of_block[backward.far_end[edge + kEdgesAhead]]);
      const int u = backward.far_end[edge];
      if (turn_of_block[u] >= 0 && turn_of_block[u] <= turn)
        changes_late[u] = 1;
    }
  }
  // An input pad counts one fan-out whatever its real fan-out, so its required time often
  // changes after its turn; but it has no step that reads it.
  required_times_final = true;
  for (const BackwardStep& step : backward.steps) {
    if (changes_late[step.block] && !step.is_sink)
      required_times_final = false;
  }
  std::vector<uint8_t> settled(num_blocks, 0);
  constexpr size_t kStepsAhead = 8;
  for (size_t s = 0; s < backward.steps.size(); ++s) {
    if (s + 2 * kStepsAhead < backward.steps.size())
      __builtin_prefetch(&inputs.begin[backward.steps[s + 2 * kStepsAhead].block]);
    if (s + kStepsAhead * 3 / 2 < backward.steps.size()) {
      const int w = backward.steps[s + kStepsAhead * 3 / 2].block;
      __builtin_prefetch(&inputs.slot[inputs.begin[w]]);
      __builtin_prefetch(&input_driver[inputs.begin[w]]);
      __builtin_prefetch(&changes_late[w]);
    }
    if (s + kStepsAhead < backward.steps.size()) {
      const int w = backward.steps[s + kStepsAhead].block;
      for (int i = inputs.begin[w]; i < inputs.begin[w + 1]; ++i)
        __builtin_prefetch(&writer[inputs.slot[i]]);
    }
    BackwardStep& step = backward.steps[s];
    const int v = step.block;
    bool settles = step.is_sink || !changes_late[v];
    for (int i = inputs.begin[v]; i < inputs.begin[v + 1]; ++i)
      settles = settles && writer[inputs.slot[i]] == input_driver[i];
    step.settles_slacks = settles;
    settled[v] = settles;
  }
  for (int b = 0; b < num_blocks; ++b) {
    if (!settled[b] && inputs.begin[b] < inputs.begin[b + 1])
      unsettled_blocks.push_back(b);
  }
}

// Per pin slot, the block whose forward step writes its arrival, or -1.
std::vector<int> TimingGraph::driver_writing_slots() const {
  std::vector<int> writer(netlist.pin_storage.size(), -1);
  int edge = 0;
  for (const ForwardStep& step : forward.steps) {
    for (int slot = step.first_slot; edge < step.edges_end; ++edge, ++slot)
      writer[slot] = step.block;
  }
  return writer;
}

// From here on the sweeps name blocks by position.
void TimingGraph::name_blocks_by_position() {
  for (ForwardStep& step : forward.steps)
    step.block = position_of_block[step.block];
  for (int& sink : forward.far_end)
    sink = position_of_block[sink];
  for (BackwardStep& step : backward.steps)
    step.block = position_of_block[step.block];
  for (int& driver : backward.far_end)
    driver = position_of_block[driver];
  for (int& sink : sinks)
    sink = position_of_block[sink];
}

namespace {

// Groups the edges by the block at their far end, keeping edge order in a group.
void group_by_block(const std::vector<int>& far_block, int num_blocks, std::vector<int>& begin,
                    std::vector<int>& grouped) {
  begin.assign(static_cast<size_t>(num_blocks) + 1, 0);
  for (int b : far_block)
    ++begin[b + 1];
  for (int b = 0; b < num_blocks; ++b)
    begin[b + 1] += begin[b];
  grouped.resize(far_block.size());
  std::vector<int> next(begin.begin(), begin.end() - 1);
  for (size_t e = 0; e < far_block.size(); ++e)
    grouped[next[far_block[e]]++] = static_cast<int>(e);
}

// The step of each run's first edge, each block's step, and the edges whose far end is each
// block.
template <class Step>
void load_pass_maps(PassEdges<Step>& pass, const std::vector<int>& block_at_position,
                    int num_blocks) {
  constexpr int kRun = PassEdges<Step>::kEdgesPerEntry;
  pass.num_edges = pass.steps.empty() ? 0 : pass.steps.back().edges_end;
  pass.step_at_run.resize((static_cast<size_t>(pass.num_edges) + kRun - 1) / kRun);
  pass.step_of_block.assign(num_blocks, -1);
  for (size_t s = 0; s < pass.steps.size(); ++s) {
    const int step = static_cast<int>(s);
    // The first edge of a run in [begin, end) is the next multiple of kRun.
    for (int e = (pass.begin(step) + kRun - 1) / kRun * kRun; e < pass.steps[s].edges_end;
         e += kRun)
      pass.step_at_run[e / kRun] = step;
    pass.step_of_block[block_at_position[pass.steps[s].block]] = step;
  }
  std::vector<int> far_block(pass.num_edges);
  for (int e = 0; e < pass.num_edges; ++e)
    far_block[e] = block_at_position[pass.far_end[e]];
  group_by_block(far_block, num_blocks, pass.far_begin, pass.far_edges);
}

} // namespace

// An update reaches every edge at a block: its own step's edges, and the edges where it is the
// far end.
template <class Step> void TimingGraph::load_edge_maps(PassEdges<Step>& pass) {
  load_pass_maps(pass, block_at_position, netlist.num_blocks());
}
template void TimingGraph::load_edge_maps(PassEdges<ForwardStep>&);
template void TimingGraph::load_edge_maps(PassEdges<BackwardStep>&);

} // namespace ploxen

#include "prep/flip_flops.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ploxen::prep {

namespace {

NetId next_state_lut(BlifModel& n, NameArena& arena, const FlipFlopCell& cell,
                     const FlipFlopNets& nets, int line, PrepStats& stats) {
  // Over the distinct nets among D, E, R and Q (read only by a flip-flop with an enable), in
  // that order.
  const NetId pins[4] = {nets.data, cell.has_enable ? nets.enable : NO_NET,
                         cell.has_reset ? nets.reset : NO_NET,
                         cell.has_enable ? nets.output : NO_NET};
  std::vector<NetId> inputs;
  int var_of_pin[4] = {-1, -1, -1, -1};
  for (int p = 0; p < 4; ++p) {
    if (pins[p] == NO_NET)
      continue;
    const auto found = std::find(inputs.begin(), inputs.end(), pins[p]);
    var_of_pin[p] = static_cast<int>(found - inputs.begin());
    if (found == inputs.end())
      inputs.push_back(pins[p]);
  }
  const std::string q(n.nets.name(nets.output));
  std::string name = q + "$next";
  for (size_t suffix = 1; n.nets.find(name) != NO_NET; ++suffix)
    name = q + "$next$" + std::to_string(suffix);
  const NetId output = n.nets.intern(arena.store(name));
  const uint32_t index =
      add_lut(n, inputs.data(), static_cast<uint32_t>(inputs.size()), output, line);
  Lut& l = n.luts[index];
  l.next_state = true;
  l.rewritten = true; // a new function: inputs it does not depend on are dropped
  uint64_t* table = n.table_of(l);
  for (uint32_t m = 0; m < (1u << inputs.size()); ++m) {
    auto pin = [&](int p) { return var_of_pin[p] >= 0 && ((m >> var_of_pin[p]) & 1); };
    if (next_state(cell, pin(0), pin(1), pin(2), pin(3)))
      table[0] |= uint64_t{1} << m;
  }
  ++stats.next_state_luts;
  return output;
}

} // namespace

void add_flip_flop(BlifModel& n, NameArena& arena, const FlipFlopCell& cell,
                   const FlipFlopNets& nets, uint8_t init, std::string_view model, int line,
                   PrepStats& stats) {
  Latch l;
  l.input = nets.data;
  if (cell.has_enable || cell.has_reset || cell.data_inverted)
    l.input = next_state_lut(n, arena, cell, nets, line, stats);
  l.output = nets.output;
  l.control = nets.clock;
  l.type = cell.rising_edge ? LatchType::re : LatchType::fe;
  l.init = init;
  l.line = line;
  l.order = n.next_order++;
  l.cell = model;
  n.latches.push_back(l);
}

} // namespace ploxen::prep

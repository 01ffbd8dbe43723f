/*
 * Keeps only the logic that the model's outputs depend on, by walking backwards from them through
 * the drivers. Cells not reached are flagged as removed rather than erased, so indices into the
 * lists stay valid. The returned marks, one per net, have the form check_netlist takes as read.
 */
#include "prep/dead_logic.h"

#include "prep/drivers.h"

namespace ploxen::prep {

std::vector<uint8_t> remove_dead_logic(BlifModel& n, PrepStats& stats) {
  // Drivers of the cells still present (buffers are gone, nets joined).
  std::vector<DriverRef> drivers(n.nets.size());
  for (uint32_t i = 0; i < n.luts.size(); ++i)
    if (!n.luts[i].removed)
      drivers[n.luts[i].output] = {DriverKind::lut, i};
  for (uint32_t i = 0; i < n.latches.size(); ++i)
    if (!n.latches[i].removed)
      drivers[n.latches[i].output] = {DriverKind::latch, i};

  std::vector<uint8_t> read(n.nets.size(), 0);
  std::vector<uint8_t> live_lut(n.luts.size(), 0), live_latch(n.latches.size(), 0);
  std::vector<NetId> pending;
  // Marking before queueing puts each net in pending at most once, so the walk ends even on
  // feedback.
  auto reach = [&](NetId net) {
    if (read[net])
      return;
    read[net] = 1;
    pending.push_back(net);
  };
  // Output nets count as read even if no cell uses them.
  for (NetId net : n.outputs)
    reach(net);
  while (!pending.empty()) {
    const NetId net = pending.back();
    pending.pop_back();
    const DriverRef d = drivers[net];
    if (d.kind == DriverKind::lut && !live_lut[d.index]) {
      live_lut[d.index] = 1;
      const Lut& l = n.luts[d.index];
      for (uint32_t i = 0; i < l.num_inputs; ++i)
        reach(n.inputs_of(l)[i]);
    } else if (d.kind == DriverKind::latch && !live_latch[d.index]) {
      // Latches are followed like LUTs, so a latch that feeds only itself is never reached and
      // goes.
      live_latch[d.index] = 1;
      const Latch& l = n.latches[d.index];
      reach(l.input);
      if (l.control != NO_NET)
        reach(l.control);
    }
  }
  for (uint32_t i = 0; i < n.luts.size(); ++i)
    if (!n.luts[i].removed && !live_lut[i]) {
      n.luts[i].removed = true;
      ++stats.dead_luts;
    }
  for (uint32_t i = 0; i < n.latches.size(); ++i)
    if (!n.latches[i].removed && !live_latch[i]) {
      n.latches[i].removed = true;
      ++stats.dead_latches;
    }
  return read;
}

} // namespace ploxen::prep

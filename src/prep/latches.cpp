#include "prep/latches.h"

#include <algorithm>

#include "prep/messages.h"

namespace ploxen::prep {

namespace {

const char* type_word(LatchType type) {
  switch (type) {
  case LatchType::fe:
    return "fe";
  case LatchType::ah:
    return "ah";
  case LatchType::al:
    return "al";
  case LatchType::as:
    return "as";
  default:
    return "re";
  }
}

std::string describe(const BlifModel& n, const Latch& l) {
  std::string text = quote(n.nets.name(l.output)) + " (" + type_word(l.type);
  if (l.from_cell)
    text += ", the cell $_DFF_N_";
  if (l.line > 0)
    text += ", line " + std::to_string(l.line);
  return text + ")";
}

// The net that clocks latches written without a control.
NetId clock_net(BlifModel& n, const std::vector<uint8_t>& read, const PrepParams& params,
                const std::string& file, Console& console, PrepStats& stats) {
  const NetId found = n.nets.find(params.clock);
  if (found != NO_NET && std::find(n.inputs.begin(), n.inputs.end(), found) != n.inputs.end())
    return found;
  bool driven = false;
  for (const Lut& l : n.luts)
    driven = driven || (!l.removed && l.output == found);
  for (const Latch& l : n.latches)
    driven = driven || (!l.removed && l.output == found);
  if (found != NO_NET && (driven || (found < static_cast<NetId>(read.size()) && read[found])))
    prep_error(console, file, 0,
               "latches without a clock are to get the clock '" + params.clock +
                   "', but that net is not a primary input of the design.",
               "Name the clock input with -clock NAME.");
  const NetId net = found != NO_NET ? found : n.nets.intern(params.clock);
  n.inputs.push_back(net);
  stats.clock_added = true;
  return net;
}

} // namespace

void normalise_latches(BlifModel& n, const std::vector<uint8_t>& read, const PrepParams& params,
                       const std::string& file, Console& console, PrepStats& stats) {
  std::vector<std::string> other_types;
  bool needs_clock = false;
  for (Latch& l : n.latches) {
    if (l.removed)
      continue;
    needs_clock = needs_clock || l.control == NO_NET;
    if (l.type == LatchType::none || l.type == LatchType::re)
      continue;
    other_types.push_back(describe(n, l));
    if (params.any_latch_type)
      l.type = LatchType::re;
  }
  if (!other_types.empty()) {
    if (!params.any_latch_type)
      prep_error(console, file, 0,
                 std::to_string(other_types.size()) +
                     " latch(es) are not rising-edge flip-flops (a logic block's flip-flop is "
                     "rising-edge):" +
                     list_findings(other_types),
                 "In yosys run dfflegalize -cell $_DFF_P_ 0 before abc -lut K, or pass "
                 "-any_latch_type to write them as re.");
    stats.latch_types_forced = other_types.size();
    prep_warning(console, "wrote " + std::to_string(other_types.size()) +
                              " latch(es) of another type as rising-edge (-any_latch_type):" +
                              list_findings(other_types, 5));
  }
  if (!needs_clock)
    return;
  const NetId clock = clock_net(n, read, params, file, console, stats);
  for (Latch& l : n.latches) {
    if (l.removed || l.control != NO_NET)
      continue;
    l.control = clock;
    ++stats.latches_clocked;
  }
}

} // namespace ploxen::prep

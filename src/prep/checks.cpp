#include "prep/checks.h"

#include <algorithm>
#include <numeric>

#include "prep/messages.h"
#include "prep/yosys_cells.h"

namespace ploxen::prep {

namespace {

std::string quoted(std::string_view name) {
  return quote(name);
}

// Errors name a net as the input file does, not by the name a collapsed buffer gave it.
std::string file_name_of(const BlifModel& n, NetId net) {
  return quote(n.nets.interned_name(net));
}

// A line number of 0 or less means the position is unknown and adds nothing to the message.
std::string at_line(int line) {
  return line > 0 ? " (line " + std::to_string(line) + ")" : "";
}

struct FindingGroup {
  std::string what;
  std::string hint;
};

// A net counts as driven if it is a model input or the output of a present LUT or latch. read is
// indexed by net id and must not be longer than the net table, since driven is looked up with the
// same index.
std::vector<std::string> undriven_nets(const BlifModel& n, const std::vector<uint8_t>& read) {
  std::vector<uint8_t> driven(n.nets.size(), 0);
  for (NetId net : n.inputs)
    driven[net] = 1;
  for (const Lut& l : n.luts)
    if (!l.removed)
      driven[l.output] = 1;
  for (const Latch& l : n.latches)
    if (!l.removed)
      driven[l.output] = 1;
  std::vector<std::string> found;
  for (size_t net = 0; net < read.size(); ++net)
    if (read[net] && !driven[net])
      found.push_back(file_name_of(n, static_cast<NetId>(net)));
  return found;
}

// next_state is only ever raised here, never cleared, so the caller must set it to false first. It
// tells check_netlist whether to add the flip-flop advice to the hint.
std::vector<std::string> wide_luts(const BlifModel& n, int lut_size, bool& next_state) {
  std::vector<std::string> found;
  for (const Lut& l : n.luts) {
    if (l.removed || l.num_inputs <= static_cast<uint32_t>(lut_size))
      continue;
    std::string text =
        file_name_of(n, l.output) + " has " + std::to_string(l.num_inputs) + " inputs";
    if (l.next_state)
      text += ", the enable and reset logic of a flip-flop cell";
    found.push_back(text + at_line(l.line));
    next_state = next_state || l.next_state;
  }
  return found;
}

// A clock is any net that controls a present latch; being a latch's control is not itself a
// finding. All clocks are marked before any reader is looked at, because a LUT may come before the
// latch that makes its input a clock.
std::vector<std::string> clocks_in_logic(const BlifModel& n) {
  std::vector<uint8_t> is_clock(n.nets.size(), 0);
  for (const Latch& l : n.latches)
    if (!l.removed && l.control != NO_NET)
      is_clock[l.control] = 1;
  // Per clock net: the first cell it feeds as data, and how many more.
  std::vector<std::string> first_reader(n.nets.size());
  std::vector<size_t> readers(n.nets.size(), 0);
  std::vector<NetId> order;
  // Counts connections: a clock wired to two inputs of one LUT reads as that LUT "and 1 more".
  // order keeps the nets in the sequence they were first met, which makes the message repeatable.
  auto note = [&](NetId net, const std::string& reader) {
    if (!is_clock[net])
      return;
    if (readers[net]++ == 0) {
      first_reader[net] = reader;
      order.push_back(net);
    }
  };
  for (const Lut& l : n.luts)
    if (!l.removed)
      for (uint32_t i = 0; i < l.num_inputs; ++i)
        note(n.inputs_of(l)[i], "the LUT " + file_name_of(n, l.output) + at_line(l.line));
  for (const Latch& l : n.latches)
    if (!l.removed)
      note(l.input, "the data input of the latch " + file_name_of(n, l.output) + at_line(l.line));
  std::vector<std::string> found;
  for (NetId net : order) {
    std::string text = file_name_of(n, net) + " feeds " + first_reader[net];
    if (readers[net] > 1)
      text += " and " + std::to_string(readers[net] - 1) + " more";
    found.push_back(text);
  }
  return found;
}

} // namespace

void check_netlist(const BlifModel& n, const std::vector<uint8_t>& read, int lut_size,
                   const std::string& file, Console& console) {
  std::vector<FindingGroup> groups;
  if (auto found = undriven_nets(n, read); !found.empty())
    groups.push_back({std::to_string(found.size()) +
                          " net(s) are read but have no driver:" + list_findings(found),
                      "Drive each of them, or check the netlist for a construct that was not "
                      "written as logic (ploxen-prep does not tie such nets to 0)."});
  bool next_state = false;
  if (auto found = wide_luts(n, lut_size, next_state); !found.empty())
    groups.push_back(
        {std::to_string(found.size()) + " LUT(s) have more than " + std::to_string(lut_size) +
             " inputs:" + list_findings(found),
         "Remap with ABC (if -K " + std::to_string(lut_size) + ") or yosys (abc -lut " +
             std::to_string(lut_size) + "), or raise -lut_size (at most 7)." +
             (next_state ? "\n  A flip-flop cell's next state (from D, its enable, its reset and "
                           "its output) needs up to 4 inputs: for smaller LUTs, turn the cells "
                           "into plain flip-flops before mapping (dfflegalize), as this "
                           "recipe does:\n  " +
                               recipe_for(lut_size)
                         : "")});
  if (auto found = clocks_in_logic(n); !found.empty())
    groups.push_back({std::to_string(found.size()) +
                          " clock net(s) also feed logic, which ploxen's clustering rejects:" +
                          list_findings(found),
                      "Use clock nets only as flip-flop clocks; derive any logic value from a "
                      "separate input or a flip-flop."});
  if (groups.empty())
    return;
  std::string message;
  for (const FindingGroup& group : groups)
    message += "ploxen-prep: error: " + file + ": " + group.what + "\n  " + group.hint + "\n";
  fail(console.err, message);
}

size_t warn_about_loops(const BlifModel& n, Console& console) {
  // Tarjan's strongly connected components over LUT-to-LUT connections, without recursion.
  const uint32_t count = static_cast<uint32_t>(n.luts.size());
  // Nets driven by a latch or a model input keep UINT32_MAX, so paths end there and a cycle
  // through a latch is not a combinational loop.
  std::vector<uint32_t> driver(n.nets.size(), UINT32_MAX);
  for (uint32_t i = 0; i < count; ++i)
    if (!n.luts[i].removed)
      driver[n.luts[i].output] = i;
  // index is the order of first visit, with UINT32_MAX for unvisited; low is the smallest index
  // known to be reachable within the open component.
  std::vector<uint32_t> index(count, UINT32_MAX), low(count, 0);
  std::vector<uint8_t> on_stack(count, 0);
  std::vector<uint32_t> stack;
  std::vector<std::pair<uint32_t, uint32_t>> walk; // LUT, next input to look at
  std::vector<std::string> loops;
  uint32_t next_index = 0;
  for (uint32_t root = 0; root < count; ++root) {
    if (n.luts[root].removed || index[root] != UINT32_MAX)
      continue;
    walk.push_back({root, 0});
    index[root] = low[root] = next_index++;
    stack.push_back(root);
    on_stack[root] = 1;
    while (!walk.empty()) {
      // These are references into walk, so push_back may leave them dangling. That is why next is
      // advanced before the push and neither name is used after it.
      auto& [v, next] = walk.back();
      const Lut& l = n.luts[v];
      if (next < l.num_inputs) {
        const uint32_t w = driver[n.inputs_of(l)[next++]];
        if (w == UINT32_MAX)
          continue;
        if (index[w] == UINT32_MAX) {
          index[w] = low[w] = next_index++;
          stack.push_back(w);
          on_stack[w] = 1;
          // Descends into w; v stays below it in walk and resumes at its next input once w is
          // finished.
          walk.push_back({w, 0});
        } else if (on_stack[w]) {
          // Only LUTs still on the stack can share a component with v. One visited but already
          // popped belongs to a finished component and is ignored.
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      // Copied because pop_back destroys the entry v refers to.
      const uint32_t done = v;
      walk.pop_back();
      if (!walk.empty())
        low[walk.back().first] = std::min(low[walk.back().first], low[done]);
      // Equality marks the first visited LUT of a component. If LUTs 0 and 1 read each other, LUT
      // 1 gets low 0 against index 1 and is passed over; LUT 0 has 0 and 0, so both are popped as
      // one component of size 2.
      if (low[done] != index[done])
        continue;
      size_t size = 0;
      uint32_t member;
      do {
        member = stack.back();
        stack.pop_back();
        on_stack[member] = 0;
        ++size;
      } while (member != done);
      const Lut& d = n.luts[done];
      // A component of one LUT is a loop only if the LUT reads its own output. Larger components
      // give one finding each, however many cycles they contain.
      const bool self_loop = std::find(n.inputs_of(d), n.inputs_of(d) + d.num_inputs, d.output) !=
                             n.inputs_of(d) + d.num_inputs;
      if (size > 1 || self_loop)
        loops.push_back(quoted(n.nets.name(d.output)));
    }
  }
  if (!loops.empty())
    prep_warning(console, std::to_string(loops.size()) +
                              " combinational loop(s), through the net(s):" + list_findings(loops));
  return loops.size();
}

} // namespace ploxen::prep

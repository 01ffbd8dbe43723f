/*
 * Brings the latches of a netlist to rising-edge flip-flops with a clock. normalise_latches first
 * scans the live latches for other types and for clocks that arrive through an inverter; these end
 * in one error, or with any_latch_type they are rewritten and inverters left unread are removed.
 * Only then does it choose a clock net for the latches that name none. The read flags are shared
 * with the caller, and removing an inverter clears the flag of its output net.
 */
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

constexpr uint32_t NO_LUT = UINT32_MAX;

std::string describe(const BlifModel& n, const Latch& l) {
  std::string text = quote(n.nets.name(l.output)) + " (" + type_word(l.type);
  if (l.control != NO_NET)
    text += ", clock " + quote(n.nets.name(l.control));
  if (!l.cell.empty())
    text += ", the cell " + std::string(l.cell);
  if (l.line > 0)
    text += ", line " + std::to_string(l.line);
  return text + ")";
}

std::string describe_inverted(const BlifModel& n, const Latch& l, const Lut& inverter) {
  std::string text = quote(n.nets.name(l.output)) + " (clock " +
                     quote(n.nets.name(n.inputs_of(inverter)[0])) + " through the inverter " +
                     quote(n.nets.name(inverter.output));
  if (!l.cell.empty())
    text += ", the cell " + std::string(l.cell);
  if (l.line > 0)
    text += ", line " + std::to_string(l.line);
  return text + ")";
}

// Bit 0 of the table is f(0) and bit 1 is f(1); the masked value 1 thus means f(0)=1 and f(1)=0,
// while a buffer gives 2.
bool is_inverter(const BlifModel& n, const Lut& l) {
  return !l.removed && l.num_inputs == 1 && (n.table_of(l)[0] & 3) == 1;
}

// The LUT driving each clock net, NO_LUT where none does.
std::vector<uint32_t> clock_drivers(const BlifModel& n) {
  std::vector<uint32_t> driver(n.nets.size(), NO_LUT);
  for (uint32_t i = 0; i < n.luts.size(); ++i)
    if (!n.luts[i].removed)
      driver[n.luts[i].output] = i;
  return driver;
}

// Removes the inverters that clocked latches and that nothing reads any more.
void remove_unread_inverters(BlifModel& n, const std::vector<uint32_t>& inverters,
                             std::vector<uint8_t>& read, PrepStats& stats) {
  // Counted afresh, since controls have just been moved off the inverters and read still reflects
  // the state before. An inverter that also feeds logic, an output or a remaining latch stays.
  std::vector<uint8_t> still_read(n.nets.size(), 0);
  for (const Lut& l : n.luts)
    if (!l.removed)
      for (uint32_t i = 0; i < l.num_inputs; ++i)
        still_read[n.inputs_of(l)[i]] = 1;
  for (const Latch& l : n.latches)
    if (!l.removed) {
      still_read[l.input] = 1;
      if (l.control != NO_NET)
        still_read[l.control] = 1;
    }
  for (NetId net : n.outputs)
    still_read[net] = 1;
  for (uint32_t index : inverters) {
    Lut& inverter = n.luts[index];
    // An inverter that clocked several latches is listed once for each; the removed check keeps it
    // from being counted twice.
    if (inverter.removed || still_read[inverter.output])
      continue;
    inverter.removed = true;
    read[inverter.output] = 0;
    ++stats.dead_luts;
  }
}

// One error with a paragraph per kind of latch that is not a rising-edge flip-flop.
[[noreturn]] void reject_latch_types(const std::vector<std::string>& falling, bool inverted,
                                     const std::vector<std::string>& level, const std::string& file,
                                     Console& console) {
  // Both paragraphs go into one message, so a netlist with falling-edge and level-sensitive
  // latches shows everything in one run.
  std::string message;
  if (!falling.empty())
    message += "ploxen-prep: error: " + file + ": " + std::to_string(falling.size()) +
               " flip-flop(s) switch on the falling edge of their clock, and a logic block's "
               "flip-flop is rising-edge:" +
               list_findings(falling) +
               "\n  Clock them on the rising edge in the design, or pass -any_latch_type, which "
               "writes them as rising-edge flip-flops of the clock named" +
               (inverted ? " (leaving out the inverter)" : "") +
               ": that changes the circuit's behaviour, as they then switch half a clock period "
               "away from where the design has them.\n";
  if (!level.empty())
    message += "ploxen-prep: error: " + file + ": " + std::to_string(level.size()) +
               " latch(es) are level-sensitive or asynchronous (ah, al, as), and a logic block's "
               "flip-flop is a rising-edge one:" +
               list_findings(level) +
               "\n  Describe the storage as flip-flops clocked on the rising edge in the design. "
               "-any_latch_type writes them as rising-edge flip-flops: that changes the "
               "circuit's behaviour.\n";
  fail(console.err, message);
}

// The net that clocks latches written without a control.
NetId clock_net(BlifModel& n, const std::vector<uint8_t>& read, const PrepParams& params,
                const std::string& file, Console& console, PrepStats& stats) {
  // An existing primary input is taken as it is. Otherwise a net of that name which a LUT or latch
  // drives, or which is marked as read, is refused; a net that is neither, or a newly interned
  // one, is added to the inputs.
  const NetId found = n.nets.find(params.clock);
  if (found != NO_NET && std::find(n.inputs.begin(), n.inputs.end(), found) != n.inputs.end())
    return found;
  bool driven = false;
  for (const Lut& l : n.luts)
    driven = driven || (!l.removed && l.output == found);
  for (const Latch& l : n.latches)
    driven = driven || (!l.removed && l.output == found);
  // The size check keeps a net numbered past the end of read from indexing it.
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

void normalise_latches(BlifModel& n, std::vector<uint8_t>& read, const PrepParams& params,
                       const std::string& file, Console& console, PrepStats& stats) {
  // A latch clocked through an inverter switches on the falling edge of the inverter's input.
  const std::vector<uint32_t> driver = clock_drivers(n);
  std::vector<std::string> falling, level, all;
  std::vector<uint32_t> bypassed;
  bool needs_clock = false, inverted = false;
  for (Latch& l : n.latches) {
    if (l.removed)
      continue;
    // Noted before the type checks, because the branch below leaves the iteration early.
    needs_clock = needs_clock || l.control == NO_NET;
    // Only none and re are tested for an inverter. A falling-edge latch behind one takes the path
    // further down: it is forced to re and keeps its control net.
    if (l.type == LatchType::none || l.type == LatchType::re) {
      const uint32_t inverter = l.control == NO_NET ? NO_LUT : driver[l.control];
      if (inverter == NO_LUT || !is_inverter(n, n.luts[inverter]))
        continue;
      falling.push_back(describe_inverted(n, l, n.luts[inverter]));
      inverted = true;
      all.push_back(falling.back());
      if (params.any_latch_type) {
        // With nclk = not clk, a latch on the rising edge of nclk becomes one on the rising edge
        // of clk, half a period away.
        l.control = n.inputs_of(n.luts[inverter])[0];
        bypassed.push_back(inverter);
      }
      continue;
    }
    (l.type == LatchType::fe ? falling : level).push_back(describe(n, l));
    // falling and level sort the findings by kind for the error; all keeps them in latch order for
    // the warning.
    all.push_back(l.type == LatchType::fe ? falling.back() : level.back());
    if (params.any_latch_type)
      l.type = LatchType::re;
  }
  if (!all.empty()) {
    if (!params.any_latch_type)
      reject_latch_types(falling, inverted, level, file, console);
    stats.latch_types_forced = all.size();
    prep_warning(console, "wrote " + std::to_string(all.size()) +
                              " latch(es) of another type as rising-edge (-any_latch_type):" +
                              list_findings(all, 5));
    // Only after the loop: while latches are still being rewired, the inverters are looked up and
    // later latches may still read them.
    remove_unread_inverters(n, bypassed, read, stats);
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

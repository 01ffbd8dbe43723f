#include "prep/vendor_expand.h"

#include <algorithm>
#include <unordered_map>

#include "prep/flip_flops.h"
#include "prep/messages.h"

namespace ploxen::prep {

namespace {

class VendorExpander {
public:
  VendorExpander(BlifModel& n, NameArena& arena, const VendorInstance& inst,
                 const std::string& file, Console& console, PrepStats& stats)
      : n_(n), arena_(arena), inst_(inst), cell_(inst.cell), file_(file), console_(console),
        stats_(stats) {}

  void run();

private:
  [[noreturn]] void error(const std::string& what, const std::string& hint = "") {
    prep_error(console_, file_, inst_.line, what, hint);
  }
  std::vector<std::string_view> pin_names() const;
  void check_pins();
  void check_parameters();
  bool is_output(std::string_view name) const;
  NetId connected(std::string_view pin) const;
  NetId fresh_net(std::string_view suffix);
  NetId net_of(std::string_view name);
  std::vector<uint8_t> needed_pieces() const;
  int default_of(std::string_view name) const;
  void lut_piece(const LutPiece& piece);
  void flip_flop_piece(const FlipFlopPiece& piece);

  BlifModel& n_;
  NameArena& arena_;
  const VendorInstance& inst_;
  const VendorCell& cell_;
  const std::string& file_;
  Console& console_;
  PrepStats& stats_;
  std::string anchor_; // the name of the net on the first connected output, for new nets
  std::unordered_map<std::string_view, NetId> made_;
};

std::vector<std::string_view> VendorExpander::pin_names() const {
  std::vector<std::string_view> names;
  auto add = [&](const char* name) {
    if (name && name[0] != '~' && std::find(names.begin(), names.end(), name) == names.end())
      names.emplace_back(name);
  };
  for (const LutPiece& piece : cell_.luts) {
    for (const char* input : piece.inputs)
      add(input);
    add(piece.output);
  }
  for (const FlipFlopPiece& piece : cell_.flip_flops)
    for (const char* pin : {piece.clock, piece.data, piece.enable, piece.reset, piece.output})
      add(pin);
  for (const char* pin : cell_.other_pins)
    add(pin);
  return names;
}

void VendorExpander::check_pins() {
  const std::vector<std::string_view> names = pin_names();
  for (size_t p = 0; p < inst_.pins.size(); ++p) {
    const std::string_view formal = inst_.pins[p].formal;
    if (std::find(names.begin(), names.end(), formal) == names.end()) {
      std::string list;
      for (std::string_view name : names)
        list += (list.empty() ? "" : ", ") + std::string(name);
      error("the cell " + std::string(cell_.name) + " has no pin " + quote(formal) +
            " (its pins are " + list + ").");
    }
    for (size_t q = 0; q < p; ++q)
      if (inst_.pins[q].formal == formal)
        error("the pin " + quote(formal) + " of the cell " + std::string(cell_.name) +
              " is connected twice.");
  }
}

void VendorExpander::check_parameters() {
  for (const char* name : cell_.required) {
    const std::string_view value = inst_.params.value(name);
    if (value.empty())
      error("the cell " + std::string(cell_.name) + " comes without its " + name +
                " parameter, which is its function.",
            "Write the netlist with yosys write_blif -param.");
    if (value.find_first_not_of("01") != std::string_view::npos)
      error("the " + std::string(name) + " parameter of the cell " + cell_.name + " is " +
            quote(value) + ", not binary digits.");
  }
}

bool VendorExpander::is_output(std::string_view name) const {
  for (const LutPiece& piece : cell_.luts)
    if (name == piece.output)
      return true;
  for (const FlipFlopPiece& piece : cell_.flip_flops)
    if (name == piece.output)
      return true;
  return false;
}

NetId VendorExpander::connected(std::string_view pin) const {
  for (const PinBinding& binding : inst_.pins)
    if (binding.formal == pin)
      return binding.actual;
  return NO_NET;
}

NetId VendorExpander::fresh_net(std::string_view suffix) {
  std::string name = anchor_ + "$" + std::string(suffix);
  for (size_t mark = 1; n_.nets.find(name) != NO_NET; ++mark)
    name = anchor_ + "$" + std::string(suffix) + "$" + std::to_string(mark);
  return n_.nets.intern(arena_.store(name));
}

// A connected pin's net; a net of its own for a net inside the cell or an unconnected output;
// a constant for an unconnected input that the model gives a value.
NetId VendorExpander::net_of(std::string_view name) {
  if (name[0] != '~')
    if (const NetId net = connected(name); net != NO_NET)
      return net;
  if (const auto found = made_.find(name); found != made_.end())
    return found->second;
  NetId net = NO_NET;
  if (name[0] == '~' || is_output(name)) {
    net = fresh_net(name[0] == '~' ? name.substr(1) : name);
  } else {
    const auto fixed = std::find_if(cell_.defaults.begin(), cell_.defaults.end(),
                                    [&](const PinDefault& d) { return name == d.pin; });
    if (fixed == cell_.defaults.end())
      error("the cell " + std::string(cell_.name) + " needs its pin " + quote(name) +
            " connected.");
    net = fresh_net(name);
    const uint32_t index = add_lut(n_, nullptr, 0, net, inst_.line);
    n_.table_of(n_.luts[index])[0] = fixed->value ? 1 : 0;
  }
  made_.emplace(name, net);
  return net;
}

// Which LUT pieces are made: those whose output is connected, and those a piece that is made
// reads (inside the cell, or an unconnected output). A piece reads only pieces before it.
// The value an unconnected input with a default reads; -1 for every other name.
int VendorExpander::default_of(std::string_view name) const {
  if (name[0] == '~' || connected(name) != NO_NET)
    return -1;
  for (const PinDefault& fixed : cell_.defaults)
    if (name == fixed.pin)
      return fixed.value ? 1 : 0;
  return -1;
}

std::vector<uint8_t> VendorExpander::needed_pieces() const {
  std::vector<uint8_t> needed(cell_.luts.size(), 0);
  for (size_t i = cell_.luts.size(); i-- > 0;) {
    const LutPiece& piece = cell_.luts[i];
    needed[i] = piece.output[0] != '~' && connected(piece.output) != NO_NET;
    for (size_t j = i + 1; j < cell_.luts.size() && !needed[i]; ++j)
      for (const char* input : cell_.luts[j].inputs)
        needed[i] = needed[i] || (needed[j] && input && std::string_view(input) == piece.output);
  }
  return needed;
}

void VendorExpander::lut_piece(const LutPiece& piece) {
  std::vector<NetId> distinct;
  int var_of_input[MAX_PIECE_INPUTS] = {};
  uint32_t fixed_ones = 0; // unconnected inputs that read 1 (those that read 0 add nothing)
  int width = 0;
  for (; width < MAX_PIECE_INPUTS && piece.inputs[width]; ++width) {
    const int fixed = default_of(piece.inputs[width]);
    if (fixed >= 0) {
      var_of_input[width] = -1;
      fixed_ones |= static_cast<uint32_t>(fixed) << width;
      continue;
    }
    const NetId net = net_of(piece.inputs[width]);
    const auto found = std::find(distinct.begin(), distinct.end(), net);
    var_of_input[width] = static_cast<int>(found - distinct.begin());
    if (found == distinct.end())
      distinct.push_back(net);
  }
  const NetId output = net_of(piece.output);
  const uint32_t index =
      add_lut(n_, distinct.data(), static_cast<uint32_t>(distinct.size()), output, inst_.line);
  Lut& l = n_.luts[index];
  l.rewritten = true; // a function of its own making: inputs it ignores are dropped
  uint64_t* table = n_.table_of(l);
  for (uint32_t m = 0; m < (1u << distinct.size()); ++m) {
    uint32_t pins = fixed_ones;
    for (int i = 0; i < width; ++i)
      if (var_of_input[i] >= 0)
        pins |= ((m >> var_of_input[i]) & 1u) << i;
    if (piece.function(pins, inst_.params))
      table[0] |= uint64_t{1} << m;
  }
}

void VendorExpander::flip_flop_piece(const FlipFlopPiece& piece) {
  if (connected(piece.output) == NO_NET)
    return; // nothing reads it
  FlipFlopSetup setup;
  piece.configure(inst_.params, setup);
  if (!setup.problem.empty())
    error("the cell " + std::string(cell_.name) + " is " + setup.problem + ".");
  FlipFlopNets nets;
  nets.clock = net_of(piece.clock);
  nets.data = net_of(piece.data);
  nets.output = net_of(piece.output);
  if (setup.cell.has_enable)
    nets.enable = net_of(piece.enable);
  if (setup.cell.has_reset)
    nets.reset = net_of(piece.reset);
  add_flip_flop(n_, arena_, setup.cell, nets, setup.init, cell_.name, inst_.line, stats_);
  n_.latches.back().vendor = true;
}

void VendorExpander::run() {
  check_pins();
  check_parameters();
  for (const PinBinding& binding : inst_.pins)
    if (is_output(binding.formal)) {
      anchor_ = std::string(n_.nets.name(binding.actual));
      break;
    }
  if (anchor_.empty())
    return; // no output is connected: nothing reads the cell
  const std::vector<uint8_t> needed = needed_pieces();
  for (size_t i = 0; i < cell_.luts.size(); ++i)
    if (needed[i])
      lut_piece(cell_.luts[i]);
  for (const FlipFlopPiece& piece : cell_.flip_flops)
    flip_flop_piece(piece);
  switch (cell_.kind) {
  case VendorKind::lut:
    ++stats_.vendor_luts;
    break;
  case VendorKind::flip_flop:
    ++stats_.vendor_flip_flops;
    break;
  case VendorKind::buffer:
    ++stats_.vendor_buffers;
    break;
  default:
    ++stats_.vendor_logic;
  }
}

} // namespace

void expand_vendor_cell(BlifModel& n, NameArena& arena, const VendorInstance& inst,
                        const std::string& file, Console& console, PrepStats& stats) {
  VendorExpander(n, arena, inst, file, console, stats).run();
}

} // namespace ploxen::prep

#include "prep/flatten.h"

#include <algorithm>
#include <unordered_map>

#include "prep/drivers.h"
#include "prep/flip_flops.h"
#include "prep/messages.h"
#include "prep/simplify.h"
#include "prep/truth_table.h"
#include "prep/vendor_expand.h"
#include "prep/yosys_cells.h"

namespace ploxen::prep {

namespace {

// Bits, so that a net listed as both input and output holds 3; 0 marks a net that is no port.
constexpr uint8_t PORT_INPUT = 1, PORT_OUTPUT = 2;
constexpr size_t MAX_DEPTH = 1000; // flattening recurses once per level

class Flattener {
public:
  Flattener(Design& d, const PrepParams& params, Console& console, PrepStats& stats)
      : design_(d), params_(params), console_(console), stats_(stats) {}

  BlifModel run();

private:
  [[noreturn]] void error(int line, const std::string& what, const std::string& hint = "") {
    prep_error(console_, design_.file_name, line, what, hint);
  }
  int choose_top();
  void reject_foreign_cells(int top);
  const std::vector<uint8_t>& port_roles(int model);
  void instantiate(int model, const std::string& prefix, std::vector<NetId>& map);
  NetId flat_net(const BlifModel& source, NetId local, const std::string& prefix,
                 std::vector<NetId>& map);
  void copy_lut(const BlifModel& source, const Lut& l, const std::string& prefix,
                std::vector<NetId>& map);
  void copy_latch(const BlifModel& source, const Latch& l, const std::string& prefix,
                  std::vector<NetId>& map);
  void expand_instance(const BlifModel& source, size_t index, const std::string& prefix,
                       std::vector<NetId>& map);
  void flip_flop_cell(const BlifModel& source, const Instance& inst, const FlipFlopCell& cell,
                      const std::string& prefix, std::vector<NetId>& map);
  void vendor_cell(const BlifModel& source, const Instance& inst, const VendorCell& cell,
                   const std::string& prefix, std::vector<NetId>& map);
  void lut_cell(const BlifModel& source, const Instance& inst, const std::string& prefix,
                std::vector<NetId>& map);
  void count_item(int line);

  Design& design_;
  const PrepParams& params_;
  Console& console_;
  PrepStats& stats_;
  std::unordered_map<std::string_view, int> model_index_;
  std::unordered_map<int, std::vector<uint8_t>> roles_;
  std::vector<int> active_; // models being expanded, innermost last
  BlifModel flat_;
  size_t items_ = 0;
  size_t renamed_collisions_ = 0;
};

// Picks the first model that no instance names and counts the others like it as unused. With A
// instantiating B and C standing alone, in that order, instantiated is 0, 1, 0: A is the top and C
// counts as one unused model. A model used only by an unused one is not counted.
int Flattener::choose_top() {
  for (size_t m = 0; m < design_.models.size(); ++m) {
    const BlifModel& model = design_.models[m];
    auto [it, inserted] = model_index_.emplace(model.model_name, static_cast<int>(m));
    if (!inserted)
      error(model.model_line,
            "the model '" + std::string(model.model_name) + "' is defined a second time.",
            "Give every model its own name.");
  }
  std::vector<bool> instantiated(design_.models.size(), false);
  for (const BlifModel& model : design_.models)
    for (const Instance& inst : model.instances)
      if (auto it = model_index_.find(inst.model); it != model_index_.end())
        instantiated[it->second] = true;
  int top = -1;
  for (size_t m = 0; m < design_.models.size(); ++m) {
    if (instantiated[m])
      continue;
    if (top < 0)
      top = static_cast<int>(m);
    else
      ++stats_.unused_models;
  }
  // Each model is instantiated somewhere here, which a finite list allows only if the instances
  // form a cycle.
  if (top < 0)
    error(design_.models[0].model_line,
          "every model is instantiated by another one, so none is the top model.",
          "The hierarchy must not instantiate itself.");
  if (stats_.unused_models > 0)
    prep_warning(console_, std::to_string(stats_.unused_models) +
                               " model(s) after the top model '" +
                               std::string(design_.models[top].model_name) +
                               "' are not instantiated and are left out.");
  return top;
}

// Cells the file gives no netlist for (models it does not define, .blackbox models), all named
// at once before anything is flattened.
void Flattener::reject_foreign_cells(int top) {
  struct Finding {
    std::string_view model;
    int line = 0;
    size_t instances = 0;
    bool blackbox = false;
    std::string why; // what the vendor cell is that no LUT netlist holds
  };
  std::vector<Finding> found;
  std::unordered_map<std::string_view, size_t> finding_of;
  std::vector<uint8_t> seen(design_.models.size(), 0);
  std::vector<int> pending{top};
  seen[top] = 1;
  while (!pending.empty()) {
    const BlifModel& model = design_.models[pending.back()];
    pending.pop_back();
    for (const Instance& inst : model.instances) {
      const auto defined = model_index_.find(inst.model);
      const bool blackbox =
          defined != model_index_.end() && design_.models[defined->second].blackbox;
      if (defined != model_index_.end() && !blackbox) {
        if (!seen[defined->second]) {
          seen[defined->second] = 1;
          pending.push_back(defined->second);
        }
        continue;
      }
      if (!blackbox && is_yosys_cell(inst.model))
        continue;
      std::string problem;
      if (const VendorCell* vendor =
              blackbox ? nullptr
                       : find_vendor_cell(inst.model, model.pins.data() + inst.first_pin,
                                          inst.num_pins)) {
        problem =
            vendor_cell_problem(*vendor, {model.params.data() + inst.first_param, inst.num_params});
        if (problem.empty())
          continue;
      }
      const auto [it, added] = finding_of.emplace(inst.model, found.size());
      if (added)
        found.push_back({inst.model, inst.line, 0, blackbox, problem});
      Finding& finding = found[it->second];
      finding.line = std::min(finding.line, inst.line);
      ++finding.instances;
    }
  }
  if (found.empty())
    return;
  const bool vendor_findings =
      std::any_of(found.begin(), found.end(), [](const Finding& f) { return !f.why.empty(); });
  std::sort(found.begin(), found.end(),
            [](const Finding& a, const Finding& b) { return a.line < b.line; });
  std::vector<std::string> names;
  for (const Finding& f : found)
    names.push_back(quote(f.model) + " (" + (f.blackbox ? "a .blackbox, " : "") +
                    (f.why.empty() ? "" : f.why + ", ") + "line " + std::to_string(f.line) +
                    (f.instances > 1 ? ", " + std::to_string(f.instances) + " instances" : "") +
                    ")");
  error(0,
        std::to_string(found.size()) +
            " cell type(s) have no netlist in the file: vendor primitives or black-box cells, "
            "which a netlist of LUTs and flip-flops cannot hold:" +
            list_findings(names),
        "If a vendor's synthesis left them (synth_ice40 and the other synth_* commands), "
        "synthesise into LUTs without a vendor target, with K as -lut_size:\n  " +
            std::string(LUT_SYNTHESIS_RECIPE) +
            "\n  A cell that the design instantiates must become logic in the design, and a "
            "model of the design must be written into the same file." +
            (vendor_findings ? std::string("\n  The vendor flows leave out memories, shift "
                                           "registers and DSP blocks with synth_xilinx -nosrl "
                                           "-nolutram -nobram -nodsp, synth_ice40 -nobram, "
                                           "synth_ecp5 -nobram -nolutram -nodsp.")
                             : std::string()));
}

const std::vector<uint8_t>& Flattener::port_roles(int model) {
  auto [it, inserted] = roles_.try_emplace(model);
  if (inserted) {
    const BlifModel& n = design_.models[model];
    it->second.assign(n.nets.size(), 0);
    for (NetId net : n.inputs)
      it->second[net] |= PORT_INPUT;
    for (NetId net : n.outputs)
      it->second[net] |= PORT_OUTPUT;
  }
  return it->second;
}

// Called before an item is added, so the limit itself is still allowed: with max_flat_items 100,
// the 101st call fails.
void Flattener::count_item(int line) {
  if (++items_ > params_.max_flat_items)
    error(line,
          "flattening the hierarchy gives more than " + std::to_string(params_.max_flat_items) +
              " LUTs, latches and instances.",
          "Flatten a smaller design.");
}

// Gives the flat number of a source net, creating the net on first use and remembering it in map.
// The top's map is complete from the start and a child's already holds its connected ports, so
// only internal nets and unconnected ports are named here. Local net n under prefix u1 becomes
// u1.n.
NetId Flattener::flat_net(const BlifModel& source, NetId local, const std::string& prefix,
                          std::vector<NetId>& map) {
  if (map[local] != NO_NET)
    return map[local];
  const std::string_view local_name = source.nets.name(local);
  std::string name = prefix + "." + std::string(local_name);
  // A net of the parent (or of an instance of the same name) may already carry the path name:
  // keep the two apart. yosys's constant names keep their last part, by which they are known.
  const bool constant_name = implicit_constant(local_name) >= 0;
  std::string marks;
  // Marks pile up until the name is free: u1.n, then u1.n$1, then u1.n$1$2. For $true the mark
  // goes into the path, u1$1.$true, because implicit_constant reads what follows the last dot and
  // would not know $true$1.
  while (flat_.nets.find(name) != NO_NET) {
    marks.append("$").append(std::to_string(++renamed_collisions_));
    name.assign(prefix);
    if (constant_name)
      name.append(marks).append(".").append(local_name);
    else
      name.append(".").append(local_name).append(marks);
  }
  map[local] = flat_.nets.intern(design_.arena.store(name));
  return map[local];
}

void Flattener::copy_lut(const BlifModel& source, const Lut& l, const std::string& prefix,
                         std::vector<NetId>& map) {
  count_item(l.line);
  std::vector<NetId> inputs(l.num_inputs);
  for (uint32_t i = 0; i < l.num_inputs; ++i)
    inputs[i] = flat_net(source, source.inputs_of(l)[i], prefix, map);
  const uint32_t index =
      add_lut(flat_, inputs.data(), l.num_inputs, flat_net(source, l.output, prefix, map), l.line);
  // Taken only after add_lut, which may move the LUT array. The table has to be copied before the
  // merge below, which needs the function in place.
  Lut& copy = flat_.luts[index];
  copy.rewritten = l.rewritten;
  std::copy_n(source.table_of(l), table_words(static_cast<int>(l.num_inputs)),
              flat_.table_of(copy));
  // Two ports of the instance on one net give the LUT that net twice.
  if (merge_repeated_inputs(flat_, copy))
    ++stats_.merged_input_luts;
}

// Type, init value, line and cell are carried over unchanged; the nets are mapped and the order
// number is drawn anew from the flat netlist. A latch without a control keeps NO_NET, which is no
// valid index into map.
void Flattener::copy_latch(const BlifModel& source, const Latch& l, const std::string& prefix,
                           std::vector<NetId>& map) {
  count_item(l.line);
  Latch copy = l;
  copy.input = flat_net(source, l.input, prefix, map);
  copy.output = flat_net(source, l.output, prefix, map);
  if (l.control != NO_NET)
    copy.control = flat_net(source, l.control, prefix, map);
  copy.order = flat_.next_order++;
  flat_.latches.push_back(copy);
}

void Flattener::flip_flop_cell(const BlifModel& source, const Instance& inst,
                               const FlipFlopCell& cell, const std::string& prefix,
                               std::vector<NetId>& map) {
  count_item(inst.line);
  NetId c = NO_NET, d = NO_NET, q = NO_NET, e = NO_NET, r = NO_NET;
  const std::string pin_names = std::string("C, D") + (cell.has_enable ? ", E" : "") +
                                (cell.has_reset ? ", R" : "") + " and Q";
  for (uint32_t p = 0; p < inst.num_pins; ++p) {
    const PinBinding& pin = source.pins[inst.first_pin + p];
    NetId* slot = pin.formal == "C"                      ? &c
                  : pin.formal == "D"                    ? &d
                  : pin.formal == "Q"                    ? &q
                  : pin.formal == "E" && cell.has_enable ? &e
                  : pin.formal == "R" && cell.has_reset  ? &r
                                                         : nullptr;
    if (!slot)
      error(inst.line, "the flip-flop cell " + std::string(inst.model) + " has no pin '" +
                           std::string(pin.formal) + "' (its pins are " + pin_names + ").");
    *slot = flat_net(source, pin.actual, prefix, map);
  }
  if (c == NO_NET || d == NO_NET || q == NO_NET || (cell.has_enable && e == NO_NET) ||
      (cell.has_reset && r == NO_NET))
    error(inst.line, "the flip-flop cell " + std::string(inst.model) + " needs its pins " +
                         pin_names + " connected.");
  FlipFlopNets nets;
  nets.clock = c;
  nets.data = d;
  nets.enable = e;
  nets.reset = r;
  nets.output = q;
  add_flip_flop(flat_, design_.arena, cell, nets, 3, inst.model, inst.line, stats_);
  ++stats_.flip_flop_cells;
  ++stats_.cells_without_init; // write_blif gives no initial value for a cell
}

void Flattener::vendor_cell(const BlifModel& source, const Instance& inst, const VendorCell& cell,
                            const std::string& prefix, std::vector<NetId>& map) {
  count_item(inst.line);
  VendorInstance vendor{
      cell, {source.params.data() + inst.first_param, inst.num_params}, {}, inst.line};
  for (uint32_t p = 0; p < inst.num_pins; ++p) {
    const PinBinding& pin = source.pins[inst.first_pin + p];
    vendor.pins.push_back({pin.formal, flat_net(source, pin.actual, prefix, map)});
  }
  expand_vendor_cell(flat_, design_.arena, vendor, design_.file_name, console_, stats_);
}

void Flattener::lut_cell(const BlifModel& source, const Instance& inst, const std::string& prefix,
                         std::vector<NetId>& map) {
  count_item(inst.line);
  std::vector<NetId> positions;
  NetId output = NO_NET;
  for (uint32_t p = 0; p < inst.num_pins; ++p) {
    const PinBinding& pin = source.pins[inst.first_pin + p];
    const NetId net = flat_net(source, pin.actual, prefix, map);
    if (pin.formal == "Y") {
      output = net;
      continue;
    }
    const int position = lut_cell_input(pin.formal);
    if (position < 0 || position >= MAX_COVER_INPUTS)
      error(inst.line, "the yosys cell $lut has no pin '" + std::string(pin.formal) +
                           "' (its pins are A[0], A[1], ... and Y; at most " +
                           std::to_string(MAX_COVER_INPUTS) + " inputs are read).");
    // Pins may come in any order. If A[2] comes first, positions grows to three entries, and the
    // NO_NET in slots 0 and 1 must be replaced by later pins or the check after the loop fails.
    if (positions.size() <= static_cast<size_t>(position))
      positions.resize(static_cast<size_t>(position) + 1, NO_NET);
    positions[position] = net;
  }
  const std::string_view bits = inst.lut_bits;
  const size_t width = positions.size();
  if (output == NO_NET || std::find(positions.begin(), positions.end(), NO_NET) != positions.end())
    error(inst.line, "the yosys cell $lut needs its output Y and every input A[i] connected.");
  if (bits.empty())
    error(inst.line, "the yosys cell $lut comes without its LUT parameter.",
          "Write it with yosys write_blif -param, or without -icells.");
  // Two inputs need 4 digits; a cell without inputs needs 1, its constant.
  if (bits.size() != (size_t{1} << width) || bits.find_first_not_of("01") != std::string_view::npos)
    error(inst.line, "the LUT parameter of the yosys cell $lut is not " +
                         std::to_string(size_t{1} << width) + " binary digits.");
  // One minterm cube per 1 of the parameter, over the distinct input nets.
  std::vector<NetId> distinct;
  std::vector<size_t> var_of_position(width);
  for (size_t position = 0; position < width; ++position) {
    auto found = std::find(distinct.begin(), distinct.end(), positions[position]);
    var_of_position[position] = static_cast<size_t>(found - distinct.begin());
    if (found == distinct.end())
      distinct.push_back(positions[position]);
  }
  const uint32_t index =
      add_lut(flat_, distinct.data(), static_cast<uint32_t>(distinct.size()), output, inst.line);
  Lut& l = flat_.luts[index];
  l.rewritten = distinct.size() != width;
  std::string literals(distinct.size(), '-');
  for (size_t value = 0; value < bits.size(); ++value) {
    // The last digit belongs to value 0. With two inputs, 1000 has its 1 at index 0, so at value
    // 3: both inputs 1, an AND.
    if (bits[bits.size() - 1 - value] != '1')
      continue;
    std::fill(literals.begin(), literals.end(), '-');
    bool possible = true;
    for (size_t position = 0; position < width && possible; ++position) {
      const char bit = ((value >> position) & 1) ? '1' : '0';
      char& literal = literals[var_of_position[position]];
      // Positions that share a net must agree on its value. If A[0] and A[1] are both x, value 1
      // asks for x=1 and x=0 and is skipped, while values 0 and 3 remain as x=0 and x=1.
      possible = literal == '-' || literal == bit;
      literal = bit;
    }
    if (possible)
      add_cube(flat_.table_of(l), static_cast<int>(distinct.size()), literals.data());
  }
  ++stats_.lut_cells;
}

void Flattener::expand_instance(const BlifModel& source, size_t index, const std::string& prefix,
                                std::vector<NetId>& map) {
  const Instance& inst = source.instances[index];
  auto found = model_index_.find(inst.model);
  if (found == model_index_.end()) {
    if (!inst.name.empty())
      ++stats_.cell_names_dropped; // a cell becomes a LUT or latch named by its output net
    FlipFlopCell cell;
    if (parse_flip_flop_cell(inst.model, cell))
      return flip_flop_cell(source, inst, cell, prefix, map);
    if (is_yosys_lut(inst.model))
      return lut_cell(source, inst, prefix, map);
    if (const VendorCell* vendor =
            find_vendor_cell(inst.model, source.pins.data() + inst.first_pin, inst.num_pins))
      return vendor_cell(source, inst, *vendor, prefix, map);
    if (is_yosys_cell(inst.model)) {
      const CellProblem problem = yosys_cell_problem(inst.model);
      error(inst.line, problem.what, problem.hint);
    }
    error(inst.line, "the model '" + std::string(inst.model) + "' is not defined in the file.");
  }
  const int child = found->second;
  const BlifModel& model = design_.models[child];
  if (std::find(active_.begin(), active_.end(), child) != active_.end())
    error(inst.line, "the model '" + std::string(inst.model) + "' instantiates itself.");
  count_item(inst.line); // empty instances count too: a small file can nest them exponentially
  if (active_.size() > MAX_DEPTH)
    error(inst.line, "the hierarchy is more than " + std::to_string(MAX_DEPTH) + " levels deep.");
  ++stats_.instances;
  const std::vector<uint8_t>& roles = port_roles(child);
  std::vector<NetId> child_map(model.nets.size(), NO_NET);
  for (uint32_t p = 0; p < inst.num_pins; ++p) {
    const PinBinding& pin = source.pins[inst.first_pin + p];
    const NetId local = model.nets.find(pin.formal);
    if (local == NO_NET || roles[local] == 0)
      error(inst.line,
            "the model '" + std::string(inst.model) + "' has no port '" + std::string(pin.formal) +
                "'.",
            "Connect the .subckt to the names on the model's .inputs and .outputs lines.");
    if (child_map[local] != NO_NET)
      error(inst.line, "the port '" + std::string(pin.formal) + "' is connected twice.");
    child_map[local] = flat_net(source, pin.actual, prefix, map);
  }
  std::string name = inst.name.empty() ? std::string(inst.model) + "_" + std::to_string(index)
                                       : std::string(inst.name);
  if (!inst.name.empty())
    ++stats_.named_instances;
  active_.push_back(child);
  instantiate(child, prefix.empty() ? name : prefix + "." + name, child_map);
  active_.pop_back();
}

// Merges LUTs, latches and instances by their order numbers, so that the flat netlist follows the
// sequence in the source. Each list must be in ascending order. With LUTs 0 and 3, latch 1 and
// instance 2, the instance's whole contents land before LUT 3.
void Flattener::instantiate(int model, const std::string& prefix, std::vector<NetId>& map) {
  const BlifModel& source = design_.models[model];
  size_t next_lut = 0, next_latch = 0, next_instance = 0;
  const uint32_t none = UINT32_MAX;
  for (;;) {
    const uint32_t lut_order = next_lut < source.luts.size() ? source.luts[next_lut].order : none;
    const uint32_t latch_order =
        next_latch < source.latches.size() ? source.latches[next_latch].order : none;
    const uint32_t instance_order =
        next_instance < source.instances.size() ? source.instances[next_instance].order : none;
    const uint32_t first = std::min({lut_order, latch_order, instance_order});
    if (first == none)
      return;
    if (first == lut_order)
      copy_lut(source, source.luts[next_lut++], prefix, map);
    else if (first == latch_order)
      copy_latch(source, source.latches[next_latch++], prefix, map);
    else
      expand_instance(source, next_instance++, prefix, map);
  }
}

BlifModel Flattener::run() {
  const int top = choose_top();
  BlifModel& top_model = design_.models[top];
  if (top_model.blackbox)
    error(top_model.model_line, "the top model is a .blackbox.",
          "ploxen needs the netlist of the circuit itself.");
  // Nothing to flatten: the model is moved out of the design, nets and all, and its slot there
  // must not be read afterwards. The item limit is not applied on this path.
  if (top_model.instances.empty())
    return std::move(top_model);
  reject_foreign_cells(top);
  flat_.model_name = top_model.model_name;
  flat_.model_line = top_model.model_line;
  // The top model's nets keep their numbers and names.
  std::vector<NetId> map(top_model.nets.size());
  for (size_t net = 0; net < top_model.nets.size(); ++net)
    map[net] = flat_.nets.intern(top_model.nets.name(static_cast<NetId>(net)));
  // Net numbers can be copied as they are because the loop above interned the top's nets in number
  // order into an empty table.
  flat_.inputs = top_model.inputs;
  flat_.outputs = top_model.outputs;
  active_.push_back(top);
  instantiate(top, "", map);
  return std::move(flat_);
}

} // namespace

BlifModel flatten_design(Design& d, const PrepParams& params, Console& console, PrepStats& stats) {
  return Flattener(d, params, console, stats).run();
}

} // namespace ploxen::prep

/*
 * Collects named blocks and turns them into a numbered netlist, all of it in build(). That call
 * numbers the declared nets, wires the blocks in block_order(), appends their truth tables to one
 * shared text, and has list_pins() derive the pin storage from the finished blocks; densities
 * follow, since they look nets up by name. A call to internal_activity() needs its block added
 * first. The free functions at the end take any Netlist with the same pin layout.
 */
#include "support/netlist_builder.h"

#include <stdexcept>

namespace ploxen::test {

// Numbers nets in order of first mention.
class NetlistBuilder::NetNumbers {
public:
  explicit NetNumbers(Netlist& netlist) : netlist_(netlist) {}

  int operator()(const std::string& name) {
    // num_nets() is read before the push below, so a new name gets the very index that push fills:
    // "a", "b", "a" give 0, 1, 0.
    auto [it, added] = index_.try_emplace(name, netlist_.num_nets());
    if (added)
      netlist_.nets.push_back(Net{.name = name});
    return it->second;
  }

private:
  Netlist& netlist_;
  std::map<std::string, int> index_;
};

namespace {

// Fills in every net's pin list from the blocks.
void list_pins(Netlist& netlist, int lut_size) {
  std::vector<int> driver(netlist.num_nets(), OPEN);
  std::vector<std::vector<int>> sinks(netlist.num_nets());
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    const Block& block = netlist.blocks[b];
    // Slot 0 is the driven net for an input pad or logic block, but for an output pad it is the
    // net the pad reads.
    if (block.type == OUTPAD) {
      sinks[block.nets[0]].push_back(b);
      continue;
    }
    if (driver[block.nets[0]] != OPEN)
      throw std::logic_error("net driven twice: " + std::string(netlist.nets[block.nets[0]].name));
    driver[block.nets[0]] = b;
    if (block.type == INPAD)
      continue;
    // Slots 1 to lut_size hold the inputs and lut_size + 1 the clock, so the clock's entry lands
    // after the inputs'. A net on two slots of a block is listed twice.
    for (int i = 1; i <= lut_size + 1; ++i) {
      if (block.nets[i] != OPEN)
        sinks[block.nets[i]].push_back(b);
    }
  }
  for (int n = 0; n < netlist.num_nets(); ++n) {
    if (driver[n] == OPEN)
      throw std::logic_error("undriven net " + std::string(netlist.nets[n].name));
    Net& net = netlist.nets[n];
    // With 10 entries already stored, driver 2 and sinks 3 and 5 give first_pin 10 and num_pins 3,
    // the driver counting as a pin.
    net.first_pin = static_cast<int64_t>(netlist.pin_storage.size());
    netlist.pin_storage.push_back(driver[n]);
    netlist.pin_storage.insert(netlist.pin_storage.end(), sinks[n].begin(), sinks[n].end());
    net.num_pins = static_cast<int>(sinks[n].size()) + 1;
  }
}

} // namespace

NetlistBuilder& NetlistBuilder::input(const std::string& net) {
  inputs_.push_back({.type = INPAD, .out = net});
  return *this;
}

NetlistBuilder& NetlistBuilder::output(const std::string& net) {
  outputs_.push_back({.type = OUTPAD, .out = net});
  return *this;
}

NetlistBuilder& NetlistBuilder::lut(const std::string& out, const std::vector<std::string>& inputs,
                                    const std::string& function) {
  return add_logic({.type = LUT, .out = out, .inputs = inputs, .function = function});
}

NetlistBuilder& NetlistBuilder::latch(const std::string& out, const std::string& data,
                                      const std::string& clock) {
  return add_logic({.type = LATCH, .out = out, .inputs = {data}, .clock = clock});
}

NetlistBuilder& NetlistBuilder::lut_and_latch(const std::string& out,
                                              const std::vector<std::string>& inputs,
                                              const std::string& clock,
                                              const std::string& function) {
  return add_logic(
      {.type = LUT_AND_LATCH, .out = out, .inputs = inputs, .clock = clock, .function = function});
}

NetlistBuilder& NetlistBuilder::add_logic(BlockPlan plan) {
  // The table's length follows lut_size_, not the number of inputs: 16 characters for a size of 4.
  // A latch keeps an empty one, so build() stores no text for it.
  if (plan.type != LATCH && plan.function.empty())
    plan.function.assign(size_t{1} << lut_size_, '0');
  logic_.push_back(std::move(plan));
  return *this;
}

NetlistBuilder& NetlistBuilder::net(const std::string& name) {
  declared_nets_.push_back(name);
  return *this;
}

NetlistBuilder& NetlistBuilder::density(const std::string& net, float value) {
  densities_[net] = value;
  return *this;
}

NetlistBuilder& NetlistBuilder::internal_activity(const std::string& block, float probability,
                                                  float density) {
  for (BlockPlan& plan : logic_) {
    if (plan.out == block) {
      plan.internal_probability = probability;
      plan.internal_density = density;
      return *this;
    }
  }
  throw std::logic_error("no logic block " + block);
}

std::vector<const NetlistBuilder::BlockPlan*> NetlistBuilder::block_order() const {
  std::vector<const BlockPlan*> order;
  // The pointers lead into the builder's own lists, so they hold only until another block is
  // added.
  for (const std::vector<BlockPlan>* group : {&inputs_, &outputs_, &logic_}) {
    for (const BlockPlan& plan : *group)
      order.push_back(&plan);
  }
  return order;
}

Block NetlistBuilder::wire(const BlockPlan& plan, NetNumbers& net_of) const {
  Block block;
  block.type = plan.type;
  // The prefix keeps the pad from sharing a name with the block that drives its net, so
  // block_named() finds that driver by the plain name.
  block.name = plan.type == OUTPAD ? "out:" + plan.out : plan.out;
  // There must be at most lut_size_ inputs, since the next slot is the clock's. Inputs go before
  // the output because net_of() numbers by first call.
  for (size_t i = 0; i < plan.inputs.size(); ++i)
    block.nets[i + 1] = net_of(plan.inputs[i]);
  block.nets[0] = net_of(plan.out);
  block.pin_count = static_cast<int>(plan.inputs.size()) + 1;
  if (plan.type == LATCH || plan.type == LUT_AND_LATCH) {
    // The clock's slot is fixed: with a LUT size of 4, a latch has its data in slot 1, its clock
    // in slot 5 and a pin_count of 3.
    block.nets[lut_size_ + 1] = net_of(plan.clock);
    ++block.pin_count;
  }
  block.internal_probability = plan.internal_probability;
  block.internal_density = plan.internal_density;
  return block;
}

Netlist NetlistBuilder::build() const {
  Netlist netlist;
  netlist.lut_size = lut_size_;
  NetNumbers net_of(netlist);
  for (const std::string& name : declared_nets_)
    net_of(name);
  for (const BlockPlan* plan : block_order()) {
    netlist.blocks.push_back(wire(*plan, net_of));
    if (!plan->function.empty()) {
      netlist.blocks.back().function = static_cast<int64_t>(netlist.function_text.size());
      netlist.function_text += plan->function;
    }
  }
  netlist.num_p_inputs = static_cast<int>(inputs_.size());
  netlist.num_p_outputs = static_cast<int>(outputs_.size());
  list_pins(netlist, lut_size_);
  for (const auto& [name, value] : densities_)
    netlist.nets[net_named(netlist, name)].density = value;
  return netlist;
}

// Builds the whole netlist anew on each call, so it throws whatever build() throws.
ClockNets NetlistBuilder::is_clock() const {
  return clock_nets(build(), lut_size_);
}

ClockNets clock_nets(const Netlist& netlist, int lut_size) {
  ClockNets is_clock(netlist.num_nets());
  for (const Block& block : netlist.blocks) {
    if ((block.type == LATCH || block.type == LUT_AND_LATCH) && block.nets[lut_size + 1] != OPEN)
      is_clock.mark(block.nets[lut_size + 1]);
  }
  return is_clock;
}

std::vector<int> unclustered_map(const Netlist& netlist) {
  std::vector<int> map;
  for (const Block& block : netlist.blocks)
    map.push_back(is_logic_block(block.type) ? -1 : -2);
  return map;
}

int block_named(const Netlist& netlist, const std::string& name) {
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    if (netlist.blocks[b].name == name)
      return b;
  }
  throw std::logic_error("no block " + name);
}

int net_named(const Netlist& netlist, const std::string& name) {
  for (int n = 0; n < netlist.num_nets(); ++n) {
    if (netlist.nets[n].name == name)
      return n;
  }
  throw std::logic_error("no net " + name);
}

} // namespace ploxen::test

/*
 * Collects block descriptions by net name and turns them into a netlist with numbered nets and pin
 * lists. The chained calls only record plans; build resolves the names, lays out the blocks and
 * then derives the pins of each net from them. It leaves the builder unchanged, so it can be
 * called again. The lookup functions at the end work on a finished netlist.
 */
#include "netlist_builder.h"

#include <stdexcept>

namespace ploxen::test {

NetlistBuilder& NetlistBuilder::input(const std::string& net) {
  inputs_.push_back({INPAD, net, {}, ""});
  return *this;
}

NetlistBuilder& NetlistBuilder::output(const std::string& net) {
  outputs_.push_back({OUTPAD, net, {}, ""});
  return *this;
}

NetlistBuilder& NetlistBuilder::lut(const std::string& out,
                                    const std::vector<std::string>& inputs) {
  logic_.push_back({LUT, out, inputs, ""});
  return *this;
}

NetlistBuilder& NetlistBuilder::latch(const std::string& data, const std::string& out,
                                      const std::string& clock) {
  // The data net becomes the single input, so build can lay out latches and LUTs with the same
  // code.
  logic_.push_back({LATCH, out, {data}, clock});
  return *this;
}

NetlistBuilder& NetlistBuilder::lut_ff(const std::string& out,
                                       const std::vector<std::string>& inputs,
                                       const std::string& clock) {
  logic_.push_back({LUT_AND_LATCH, out, inputs, clock});
  return *this;
}

NetlistBuilder& NetlistBuilder::density(const std::string& net, float value) {
  // The value is kept by name until build creates the net, so the call may come before or after
  // the blocks that use it. A repeated call replaces the value, and a name no block uses has no
  // effect.
  densities_[net] = value;
  return *this;
}

Netlist NetlistBuilder::build() const {
  Netlist netlist;
  std::map<std::string, int> net_index;
  auto net_of = [&](const std::string& name) {
    // A new name gets the current net count, which is the position of the net pushed just below.
    // Nets are thus numbered by first mention: a LUT x with inputs a and b gives a, b, x if none
    // was seen before.
    auto [it, added] = net_index.emplace(name, netlist.num_nets());
    if (added) {
      Net net;
      net.name = name;
      auto d = densities_.find(name);
      if (d != densities_.end())
        net.density = d->second;
      netlist.nets.push_back(net);
    }
    return it->second;
  };
  // Pads come before logic whatever the order of the calls, so an output pad can number a net
  // before the block that drives it.
  std::vector<const BlockPlan*> plans;
  for (const BlockPlan& s : inputs_)
    plans.push_back(&s);
  for (const BlockPlan& s : outputs_)
    plans.push_back(&s);
  for (const BlockPlan& s : logic_)
    plans.push_back(&s);
  for (const BlockPlan* s : plans) {
    Block block;
    block.type = s->type;
    if (s->type == OUTPAD) {
      // The prefix keeps the pad apart from the logic block that drives the same net and bears its
      // name.
      block.name = "out:" + s->out;
      block.nets[0] = net_of(s->out);
      block.pin_count = 1;
    } else if (s->type == INPAD) {
      block.name = s->out;
      block.nets[0] = net_of(s->out);
      block.pin_count = 1;
    } else {
      block.name = s->out;
      // Slot 0 holds the output, slots 1 to lut_size_ the inputs and the next one the clock, so a
      // plan must not have more than lut_size_ inputs.
      for (size_t i = 0; i < s->inputs.size(); ++i)
        block.nets[i + 1] = net_of(s->inputs[i]);
      block.nets[0] = net_of(s->out);
      if (!s->clock.empty())
        block.nets[lut_size_ + 1] = net_of(s->clock);
      int inputs = static_cast<int>(s->inputs.size());
      block.pin_count = s->type == LUT ? inputs + 1 : inputs + 2;
      if (s->type != LATCH) {
        // The block stores the offset of its truth table in the shared text, 16 characters for 4
        // inputs; a latch has none.
        block.function = static_cast<int64_t>(netlist.function_text.size());
        netlist.function_text.append(size_t{1} << lut_size_, '0');
      }
    }
    netlist.blocks.push_back(block);
  }
  netlist.num_p_inputs = static_cast<int>(inputs_.size());
  netlist.num_p_outputs = static_cast<int>(outputs_.size());

  // Pins: the driver first, then the sinks in block order, each block's inputs before its clock.
  std::vector<std::vector<int>> pins(netlist.num_nets());
  std::vector<int> driver(netlist.num_nets(), OPEN);
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    const Block& block = netlist.blocks[b];
    if (block.type == OUTPAD) {
      pins[block.nets[0]].push_back(b);
      continue;
    }
    if (driver[block.nets[0]] != OPEN)
      throw std::logic_error("net driven twice");
    driver[block.nets[0]] = b;
    if (block.type == INPAD)
      continue;
    // The bound takes in the clock slot. A block that uses a net on two inputs is listed twice,
    // once per pin.
    for (int i = 1; i <= lut_size_ + 1; ++i) {
      if (block.nets[i] != OPEN)
        pins[block.nets[i]].push_back(b);
    }
  }
  // Drivers are placed only after all blocks are read, because a sink may come before the block
  // that drives it. For a net p that feeds u1 and u2 the pins are p, u1, u2 and the count is 3.
  for (int n = 0; n < netlist.num_nets(); ++n) {
    if (driver[n] == OPEN)
      throw std::logic_error("undriven net " + netlist.nets[n].name);
    netlist.nets[n].first_pin = static_cast<int64_t>(netlist.pin_storage.size());
    netlist.pin_storage.push_back(driver[n]);
    netlist.pin_storage.insert(netlist.pin_storage.end(), pins[n].begin(), pins[n].end());
    netlist.nets[n].num_pins = static_cast<int>(pins[n].size()) + 1;
  }
  return netlist;
}

std::vector<int> clock_nets(const Netlist& netlist, int lut_size) {
  std::vector<int> is_clock(netlist.num_nets(), 0);
  for (const Block& block : netlist.blocks) {
    // The clock slot depends on the LUT size, so lut_size must be the one the netlist was built
    // with.
    if ((block.type == LATCH || block.type == LUT_AND_LATCH) && block.nets[lut_size + 1] != OPEN) {
      is_clock[block.nets[lut_size + 1]] = 1;
    }
  }
  return is_clock;
}

int block_named(const Netlist& netlist, const std::string& name) {
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    if (netlist.blocks[b].name == name)
      return b;
  }
  // Throwing makes a misspelt name fail at the lookup instead of passing a bad index on to the
  // test.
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

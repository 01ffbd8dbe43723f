/*
 * Collects blocks and net names added by hand and turns them into a Netlist with flat storage. The
 * add calls turn names into net numbers at once, so the order of the calls fixes the numbering of
 * blocks and nets. Blocks and their truth tables sit in two lists under the same index. build then
 * derives each net's driver and sinks from the blocks' pins and packs pins and tables into shared
 * arrays, leaving the builder unchanged.
 */
#include "activity/netlist_builder.h"

namespace ploxen::test {

int NetlistBuilder::net(const std::string& name) {
  // try_emplace leaves a known name alone, so the size taken here becomes a number only for a new
  // name and equals its index in net_names_.
  auto [it, added] = net_of_name_.try_emplace(name, static_cast<int>(net_names_.size()));
  if (added)
    net_names_.push_back(name);
  return it->second;
}

int NetlistBuilder::add_block(Block block, const std::string& function) {
  blocks_.push_back(std::move(block));
  functions_.push_back(function);
  return static_cast<int>(blocks_.size()) - 1;
}

int NetlistBuilder::input(const std::string& name) {
  Block b;
  b.name = name;
  b.type = INPAD;
  b.pin_count = 1;
  b.nets[0] = net(name);
  return add_block(b, "");
}

int NetlistBuilder::output(const std::string& name) {
  Block b;
  b.name = "out:" + name;
  b.type = OUTPAD;
  b.pin_count = 1;
  b.nets[0] = net(name);
  return add_block(b, "");
}

int NetlistBuilder::lut(const std::string& output, const std::vector<std::string>& inputs,
                        const std::string& function) {
  Block b;
  b.name = output;
  b.type = LUT;
  b.pin_count = static_cast<int>(inputs.size()) + 1;
  // Inputs are numbered before the output: as the first call, a LUT x on a and b gives a = 0, b =
  // 1, x = 2. More than lut_size_ inputs would run into the clock's slot.
  for (size_t i = 0; i < inputs.size(); ++i)
    b.nets[i + 1] = net(inputs[i]);
  b.nets[0] = net(output);
  return add_block(b, function.empty() ? std::string(size_t{1} << lut_size_, '0') : function);
}

int NetlistBuilder::latch(const std::string& data, const std::string& output,
                          const std::string& clock) {
  Block b;
  b.name = output;
  b.type = LATCH;
  b.pin_count = 3;
  b.nets[1] = net(data);
  b.nets[0] = net(output);
  // The clock sits behind all the LUT input slots, in slot 5 for a lut_size_ of 4, however few
  // inputs are used.
  b.nets[lut_size_ + 1] = net(clock);
  return add_block(b, "");
}

int NetlistBuilder::lut_and_latch(const std::string& output, const std::vector<std::string>& inputs,
                                  const std::string& clock, float internal_probability,
                                  float internal_density, const std::string& function) {
  int b = lut(output, inputs, function);
  // The reference holds to the end because net() adds no block.
  Block& block = blocks_[b];
  block.type = LUT_AND_LATCH;
  block.pin_count += 1;
  block.nets[lut_size_ + 1] = net(clock);
  block.internal_probability = internal_probability;
  block.internal_density = internal_density;
  return b;
}

Netlist NetlistBuilder::build() const {
  Netlist netlist;
  int num_nets = static_cast<int>(net_names_.size());
  std::vector<int> driver(num_nets, OPEN);
  std::vector<std::vector<int>> sinks(num_nets);
  for (int b = 0; b < static_cast<int>(blocks_.size()); ++b) {
    const Block& block = blocks_[b];
    if (block.type == OUTPAD) {
      sinks[block.nets[0]].push_back(b);
      continue;
    }
    driver[block.nets[0]] = b;
    if (block.type == INPAD)
      continue;
    for (int i = 1; i <= lut_size_ + 1; ++i) {
      if (block.nets[i] != OPEN)
        sinks[block.nets[i]].push_back(b);
    }
  }
  for (int n = 0; n < num_nets; ++n) {
    Net net;
    net.name = net_names_[n];
    net.first_pin = static_cast<int64_t>(netlist.pin_storage.size());
    // A net without a driver still gets this entry, as OPEN, so readers can rely on sinks starting
    // at the second pin. Driver 0 with sinks 2 and 3 is stored as 0, 2, 3 with num_pins 3.
    netlist.pin_storage.push_back(driver[n]);
    netlist.pin_storage.insert(netlist.pin_storage.end(), sinks[n].begin(), sinks[n].end());
    net.num_pins = static_cast<int>(sinks[n].size()) + 1;
    netlist.nets.push_back(net);
  }
  for (size_t b = 0; b < blocks_.size(); ++b) {
    Block block = blocks_[b];
    if (!functions_[b].empty()) {
      block.function = static_cast<int64_t>(netlist.function_text.size());
      netlist.function_text += functions_[b];
    }
    if (block.type == INPAD)
      ++netlist.num_p_inputs;
    if (block.type == OUTPAD)
      ++netlist.num_p_outputs;
    netlist.blocks.push_back(block);
  }
  return netlist;
}

} // namespace ploxen::test

/*
 * Collects blocks that refer to nets by name, and turns them into a netlist whose nets list their
 * pins in one shared array. Each add method resolves names through net_of(), which numbers a net
 * when it is first mentioned, and stores the block; drivers and sinks are worked out only in
 * build(). A net may therefore be used before the block that drives it is added. build() and
 * is_clock() use the same net numbers and change nothing, but their results cover only the blocks
 * added so far.
 */
#include "timing/netlist_builder.h"

namespace ploxen::test {

// emplace() leaves an existing entry alone, so a known name returns its old number and only a new
// one extends net_names_.
int NetlistBuilder::net_of(const std::string& name) {
  auto [it, added] = net_index_.emplace(name, static_cast<int>(net_names_.size()));
  if (added)
    net_names_.push_back(name);
  return it->second;
}

int NetlistBuilder::add(Block block) {
  blocks_.push_back(std::move(block));
  return static_cast<int>(blocks_.size()) - 1;
}

int NetlistBuilder::input(const std::string& net) {
  Block b;
  b.name = net;
  b.type = INPAD;
  b.pin_count = 1;
  b.nets[0] = net_of(net);
  return add(std::move(b));
}

int NetlistBuilder::output(const std::string& net) {
  Block b;
  // The prefix keeps the pad's name apart from the block that drives the net, which is named after
  // the net itself.
  b.name = "out:" + net;
  b.type = OUTPAD;
  b.pin_count = 1;
  b.nets[0] = net_of(net);
  return add(std::move(b));
}

int NetlistBuilder::lut(const std::string& out, const std::vector<std::string>& inputs) {
  Block b;
  b.name = out;
  b.type = LUT;
  // Counts the output too. There may be at most lut_size_ inputs, since the next entry is the
  // clock's.
  b.pin_count = static_cast<int>(inputs.size()) + 1;
  for (size_t i = 0; i < inputs.size(); ++i)
    b.nets[i + 1] = net_of(inputs[i]);
  // Resolved after the inputs, so input nets not seen before get lower numbers than the output
  // net.
  b.nets[0] = net_of(out);
  return add(std::move(b));
}

int NetlistBuilder::latch(const std::string& d, const std::string& q, const std::string& clock) {
  Block b;
  b.name = q;
  b.type = LATCH;
  b.pin_count = 3;
  b.nets[1] = net_of(d);
  b.nets[0] = net_of(q);
  // The clock has a fixed place after all LUT inputs, used or not: entry 5 for a LUT size of 4.
  b.nets[lut_size_ + 1] = net_of(clock);
  return add(std::move(b));
}

int NetlistBuilder::lut_and_latch(const std::string& q, const std::vector<std::string>& inputs,
                                  const std::string& clock) {
  Block b;
  b.name = q;
  b.type = LUT_AND_LATCH;
  // The inputs plus the output and the clock.
  b.pin_count = static_cast<int>(inputs.size()) + 2;
  for (size_t i = 0; i < inputs.size(); ++i)
    b.nets[i + 1] = net_of(inputs[i]);
  b.nets[0] = net_of(q);
  b.nets[lut_size_ + 1] = net_of(clock);
  return add(std::move(b));
}

// First gathers driver and sinks per net, then lays the nets out one after another. Nets with 2
// and 0 sinks take 3 pins from position 0 and 1 pin from position 3.
Netlist NetlistBuilder::build() const {
  Netlist netlist;
  netlist.blocks = blocks_;
  const size_t num_nets = net_names_.size();
  // A net that no block drives keeps OPEN as its first pin, so sinks always start at pin 1.
  std::vector<int> driver(num_nets, OPEN);
  std::vector<std::vector<int>> sinks(num_nets);
  for (int b = 0; b < static_cast<int>(blocks_.size()); ++b) {
    const Block& block = blocks_[b];
    if (block.type == OUTPAD) {
      sinks[block.nets[0]].push_back(b);
      continue;
    }
    driver[block.nets[0]] = b;
    if (block.type == INPAD) {
      ++netlist.num_p_inputs;
      continue;
    }
    // Going up to lut_size_ + 1 puts the clock last. A net on two inputs of a block is listed
    // twice.
    for (int k = 1; k <= lut_size_ + 1; ++k) {
      if (block.nets[k] != OPEN)
        sinks[block.nets[k]].push_back(b);
    }
  }
  for (const Block& block : blocks_)
    netlist.num_p_outputs += block.type == OUTPAD;
  for (size_t n = 0; n < num_nets; ++n) {
    Net net;
    net.name = net_names_[n];
    net.first_pin = static_cast<int64_t>(netlist.pin_storage.size());
    netlist.pin_storage.push_back(driver[n]);
    netlist.pin_storage.insert(netlist.pin_storage.end(), sinks[n].begin(), sinks[n].end());
    net.num_pins = static_cast<int>(sinks[n].size()) + 1;
    netlist.nets.push_back(net);
  }
  return netlist;
}

std::vector<int> NetlistBuilder::is_clock() const {
  std::vector<int> flags(net_names_.size(), 0);
  for (const Block& block : blocks_) {
    if (block.type == LATCH || block.type == LUT_AND_LATCH)
      flags[block.nets[lut_size_ + 1]] = 1;
  }
  return flags;
}

std::vector<int> unclustered_map(const Netlist& netlist) {
  std::vector<int> map;
  for (const Block& block : netlist.blocks)
    map.push_back(is_logic_block(block.type) ? -1 : -2);
  return map;
}

} // namespace ploxen::test

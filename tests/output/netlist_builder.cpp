/*
 * Turns calls that name signals into a numbered netlist: adding a block appends it and stores net
 * numbers in its pin slots, and build() later inverts those slots into a pin list per net. Slot 0
 * holds the output, or a pad's one net, slots 1 to lut_size_ the inputs, and slot lut_size_ + 1
 * the clock. make_cluster_map stands apart and packs rows of block indices into a flat map.
 */
#include "netlist_builder.h"

namespace ploxen::test {

int NetlistBuilder::net(const std::string& name) {
  // The net count before the insertion is the index the new net gets, so the map and the vector
  // stay in step.
  auto [it, added] = net_index_.try_emplace(name, netlist_.num_nets());
  if (added)
    netlist_.nets.push_back(Net{.name = name});
  return it->second;
}

int NetlistBuilder::add_block(const std::string& name, BlockType type) {
  Block b;
  b.name = name;
  b.type = type;
  netlist_.blocks.push_back(b);
  return netlist_.num_blocks() - 1;
}

int NetlistBuilder::input(const std::string& name) {
  int b = add_block(name, INPAD);
  netlist_.blocks[b].nets[0] = net(name);
  netlist_.blocks[b].pin_count = 1;
  ++netlist_.num_p_inputs;
  return b;
}

int NetlistBuilder::output(const std::string& name) {
  int b = add_block("out:" + name, OUTPAD);
  netlist_.blocks[b].nets[0] = net(name);
  netlist_.blocks[b].pin_count = 1;
  ++netlist_.num_p_outputs;
  return b;
}

int NetlistBuilder::lut(const std::string& out, const std::vector<std::string>& inputs) {
  int b = add_block(out, LUT);
  // More than lut_size_ inputs would run into the clock slot.
  for (size_t i = 0; i < inputs.size(); ++i)
    netlist_.blocks[b].nets[i + 1] = net(inputs[i]);
  netlist_.blocks[b].nets[0] = net(out);
  netlist_.blocks[b].pin_count = static_cast<int>(inputs.size()) + 1;
  return b;
}

int NetlistBuilder::latch(const std::string& out, const std::string& data,
                          const std::string& clock) {
  int b = add_block(out, LATCH);
  netlist_.blocks[b].nets[1] = net(data);
  netlist_.blocks[b].nets[0] = net(out);
  netlist_.blocks[b].nets[lut_size_ + 1] = net(clock);
  netlist_.blocks[b].pin_count = 3;
  return b;
}

int NetlistBuilder::lut_and_latch(const std::string& out, const std::vector<std::string>& inputs,
                                  const std::string& clock) {
  int b = lut(out, inputs);
  netlist_.blocks[b].type = LUT_AND_LATCH;
  netlist_.blocks[b].nets[lut_size_ + 1] = net(clock);
  netlist_.blocks[b].pin_count += 1;
  return b;
}

Netlist NetlistBuilder::build() const {
  Netlist result = netlist_;
  std::vector<int> drivers(result.num_nets(), OPEN);
  std::vector<std::vector<int>> sinks(result.num_nets());
  for (int b = 0; b < result.num_blocks(); ++b) {
    const Block& block = result.blocks[b];
    // An output pad reads the net in slot 0, while the other blocks drive it.
    if (block.type == OUTPAD) {
      sinks[block.nets[0]].push_back(b);
      continue;
    }
    drivers[block.nets[0]] = b;
    if (block.type == INPAD)
      continue;
    // The clock slot is included, and a net on two pins of one block is entered twice, since
    // num_pins counts pins and not blocks.
    for (int i = 1; i <= lut_size_ + 1; ++i) {
      if (block.nets[i] != OPEN)
        sinks[block.nets[i]].push_back(b);
    }
  }
  // A net driven by block 0 and read by 7 and 9 stores 0 7 9 and num_pins 3; an undriven net
  // starts with OPEN.
  for (int n = 0; n < result.num_nets(); ++n) {
    result.nets[n].first_pin = static_cast<int64_t>(result.pin_storage.size());
    result.pin_storage.push_back(drivers[n]);
    result.pin_storage.insert(result.pin_storage.end(), sinks[n].begin(), sinks[n].end());
    result.nets[n].num_pins = 1 + static_cast<int>(sinks[n].size());
  }
  return result;
}

std::vector<int> NetlistBuilder::is_clock() const {
  std::vector<int> clock(netlist_.num_nets(), 0);
  for (const Block& b : netlist_.blocks) {
    if ((b.type == LATCH || b.type == LUT_AND_LATCH) && b.nets[lut_size_ + 1] != OPEN) {
      clock[b.nets[lut_size_ + 1]] = 1;
    }
  }
  return clock;
}

ClusterMap make_cluster_map(const std::vector<std::vector<int>>& rows, int cluster_size) {
  ClusterMap map;
  map.num_clusters = static_cast<int>(rows.size());
  map.cluster_size = cluster_size;
  // Rows {4, 6} and {5} with cluster_size 3 give 4 6 -1 5 -1 -1 and occupancy 2 1; a longer row
  // would spill into the next cluster.
  map.contents.assign(rows.size() * cluster_size, -1);
  for (size_t c = 0; c < rows.size(); ++c) {
    for (size_t k = 0; k < rows[c].size(); ++k)
      map.contents[c * cluster_size + k] = rows[c][k];
    map.occupancy.push_back(static_cast<int>(rows[c].size()));
  }
  return map;
}

} // namespace ploxen::test

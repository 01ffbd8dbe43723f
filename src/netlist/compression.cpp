/*
 * Removes nets without a driver and blocks marked EMPTY, closing the gaps they leave.
 * compress_netlist first builds an old-to-new number map for nets and one for blocks, then
 * rewrites both record arrays through these maps, so that pin lists and block net slots stay
 * consistent. It finishes by recounting the pads.
 */
#include "netlist/packing.h"

namespace ploxen {

namespace {

// New numbers for the kept records in their old order; OPEN for the dropped ones.
template <typename Records, typename Keep>
std::vector<int> renumber(const Records& records, Keep keep, int& kept) {
  std::vector<int> number(records.size(), OPEN);
  kept = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    // With three records and the middle one dropped, the map is {0, OPEN, 1} and kept is 2.
    if (keep(records[i], i))
      number[i] = kept++;
  }
  return number;
}

int renumbered(const std::vector<int>& number, int old) {
  return old == OPEN ? OPEN : number[old];
}

// Kept nets move down to their new numbers with their pin lists packed afresh.
void compress_nets(Netlist& netlist, const std::vector<int>& net_number,
                   const std::vector<int>& block_number, int kept) {
  std::vector<int> pins;
  size_t live_pins = 0;
  for (size_t i = 0; i < netlist.nets.size(); ++i) {
    if (net_number[i] != OPEN)
      live_pins += netlist.nets[i].num_pins;
  }
  pins.reserve(live_pins);
  for (size_t i = 0; i < netlist.nets.size(); ++i) {
    if (net_number[i] == OPEN)
      continue;
    // A new number is never above the old one and records are visited in increasing order, so a
    // move only overwrites a record already handled or dropped.
    Net& net = netlist.nets[i];
    int64_t first = static_cast<int64_t>(pins.size());
    for (int block : netlist.pins(static_cast<int>(i)))
      pins.push_back(renumbered(block_number, block));
    // Set only after the loop above, because the old first_pin locates the pins being read; the
    // old pin_storage must likewise last until all nets are done.
    net.first_pin = first;
    // An unmoved record is skipped, as moving an object onto itself may lose its contents.
    if (static_cast<size_t>(net_number[i]) != i)
      netlist.nets[net_number[i]] = std::move(net);
  }
  netlist.nets.resize(kept);
  netlist.nets.shrink_to_fit();
  netlist.pin_storage = std::move(pins);
}

void compress_blocks(Netlist& netlist, const std::vector<int>& net_number,
                     const std::vector<int>& block_number, int kept, int lut_size) {
  for (size_t i = 0; i < netlist.blocks.size(); ++i) {
    if (block_number[i] == OPEN)
      continue;
    Block& block = netlist.blocks[i];
    // A pad uses slot 0 only; other blocks have the output, lut_size inputs and the clock, so
    // slots 0 to 5 for K = 4.
    int last = is_pad(block.type) ? 0 : lut_size + 1;
    for (int j = 0; j <= last; ++j)
      block.nets[j] = renumbered(net_number, block.nets[j]);
    if (static_cast<size_t>(block_number[i]) != i)
      netlist.blocks[block_number[i]] = std::move(block);
  }
  netlist.blocks.resize(kept);
  netlist.blocks.shrink_to_fit();
}

} // namespace

void compress_netlist(Netlist& netlist) {
  const int lut_size = netlist.lut_size;
  int kept_nets = 0, kept_blocks = 0;
  // Both maps must be complete before anything moves, since the tests read the records under their
  // old numbers.
  std::vector<int> net_number = renumber(
      netlist.nets,
      [&](const Net&, size_t i) { return netlist.driver(static_cast<int>(i)) != OPEN; }, kept_nets);
  std::vector<int> block_number = renumber(
      netlist.blocks, [](const Block& b, size_t) { return b.type != EMPTY; }, kept_blocks);
  if (kept_nets != netlist.num_nets() || kept_blocks != netlist.num_blocks()) {
    compress_nets(netlist, net_number, block_number, kept_nets);
    compress_blocks(netlist, net_number, block_number, kept_blocks, lut_size);
  }
  netlist.num_p_inputs = netlist.num_p_outputs = 0;
  for (const Block& block : netlist.blocks) {
    if (block.type == INPAD)
      ++netlist.num_p_inputs;
    if (block.type == OUTPAD)
      ++netlist.num_p_outputs;
  }
}

} // namespace ploxen

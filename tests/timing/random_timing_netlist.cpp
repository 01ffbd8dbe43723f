/*
 * Generates random netlists for timing tests, and can then make their pin data inconsistent.
 * random_netlist() fixes all signal names first, so a block may take its inputs from blocks added
 * after it, and then adds pads and logic through NetlistBuilder. damage_pin_lists() works on the
 * built Netlist and has to run before anything derives counts from it. All choices come from the
 * caller's generator, so its state decides the result.
 */
#include "timing/random_timing_netlist.h"

#include <string>

#include "support/console.h"
#include <vector>

namespace ploxen::test {

namespace {

std::string numbered(const char* prefix, int i) {
  return strprintf("%s%d", prefix, i);
}

} // namespace

// shape.max_luts must not be 0, since it is used as a modulus.
NetlistBuilder random_netlist(std::mt19937& rng, const RandomNetlistShape& shape) {
  NetlistBuilder b(shape.lut_size);
  // Now and then no input pads at all, so that block 0 is no source.
  const bool pads_in = rng() % 8 != 0;
  const int inputs = pads_in ? 1 + rng() % 4 : 0, outputs = 1 + rng() % 4;
  const int luts = 1 + static_cast<int>(rng() % shape.max_luts);
  std::vector<std::string> names;
  for (int i = 0; i < inputs; ++i)
    names.push_back(numbered("i", i));
  if (pads_in)
    names.push_back("clk");
  for (int i = 0; i < luts; ++i)
    names.push_back(numbered("n", i));
  // Position of "n0" in `names`: with 3 inputs, the clock and 5 LUTs it is 9 - 5 = 4.
  const int first_lut = static_cast<int>(names.size()) - luts;
  // Mostly earlier signals, so that large netlists have long paths rather than only loops.
  auto any = [&](int i) {
    // One draw in eight may pick any signal, even the block's own output, which is how loops
    // arise. The whole list is also used when there is nothing earlier, where the limit would
    // otherwise be 0.
    const int limit =
        rng() % 8 == 0 || first_lut + i == 0 ? static_cast<int>(names.size()) : first_lut + i;
    return names[rng() % limit];
  };
  for (int i = 0; i < inputs; ++i)
    b.input(names[i]);
  if (pads_in)
    b.input("clk");
  for (int i = 0; i < outputs; ++i)
    b.output(names[rng() % names.size()]);
  for (int i = 0; i < luts; ++i) {
    const std::string out = numbered("n", i);
    std::vector<std::string> in;
    // Zero inputs are allowed; a plain LUT then has only its output pin.
    const int k = static_cast<int>(rng() % (shape.lut_size + 1));
    for (int j = 0; j < k; ++j)
      in.push_back(any(i));
    // One in five is a latch, one in five a LUT with latch, the rest plain LUTs.
    switch (rng() % 5) {
    case 0:
      b.latch(out, in.empty() ? any(i) : in[0], pads_in && rng() % 3 ? "clk" : any(i));
      break;
    case 1:
      b.lut_and_latch(out, in, pads_in ? "clk" : any(i));
      break;
    default:
      b.lut(out, in);
      break;
    }
  }
  return b;
}

// Applies one to three faults, though a draw that hits a pad or a net without sinks may change
// nothing.
void damage_pin_lists(Netlist& netlist, std::mt19937& rng) {
  const int faults = 1 + rng() % 3;
  for (int f = 0; f < faults; ++f) {
    const int n = static_cast<int>(rng() % netlist.nets.size());
    Net& net = netlist.nets[n];
    switch (rng() % 3) {
    case 0: {
      Block& block = netlist.blocks[rng() % netlist.blocks.size()];
      // Only the count changes, not the wiring. A LUT with 2 inputs lowered from 3 pins to 2 waits
      // for one connection, so a second one reaching it makes the forward walk give up; raised to
      // 4, it is never expanded.
      if (is_logic_block(block.type))
        block.pin_count += rng() % 2 ? 1 : -1;
      break;
    }
    case 1:
      if (net.num_pins > 1) {
        // Picks any pin but the driver. The later pins move down within the net's own range, so
        // the first_pin of other nets stays valid.
        const int64_t drop = net.first_pin + 1 + rng() % (net.num_pins - 1);
        for (int64_t p = drop; p + 1 < net.first_pin + net.num_pins; ++p)
          netlist.pin_storage[p] = netlist.pin_storage[p + 1];
        --net.num_pins;
      }
      break;
    default: {
      // The chosen block's own output entry is left alone, so the net and the block can disagree
      // about who drives it.
      const int driver = static_cast<int>(rng() % netlist.blocks.size());
      if (netlist.blocks[driver].type != OUTPAD && net.num_pins > 0)
        netlist.pin_storage[net.first_pin] = driver;
      break;
    }
    }
  }
}

} // namespace ploxen::test

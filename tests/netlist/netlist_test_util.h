// Shared by the netlist tests: reading BLIF text in-process and checking the netlist's structure.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/blif_reader.h"
#include "netlist/netlist.h"
#include "support/console.h"

namespace ploxen::test {

struct ReadOutcome {
  int status = 0; // 0 when the reader returned
  std::string out;
  std::string err;
  Netlist netlist;
};

inline ReadOutcome read_blif(std::string_view text, int lut_size = 4) {
  std::ostringstream out, err;
  Console console{out, err};
  ReadOutcome outcome;
  try {
    outcome.netlist = read_blif_text(text, lut_size, console).netlist;
  } catch (const RunError& error) {
    outcome.status = error.status();
  }
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

inline std::vector<int> pins_of(const Netlist& netlist, int net) {
  auto pins = netlist.pins(net);
  return {pins.begin(), pins.end()};
}

inline std::vector<int> nets_of(const Block& block, int lut_size) {
  return {block.nets.begin(), block.nets.begin() + lut_size + 2};
}

// Every block's connections appear in the pin lists of their nets, with the right role, and every
// pin list entry is matched by a connection: the consistency every later stage relies on.
inline std::string consistency_problems(const Netlist& netlist, int lut_size) {
  std::ostringstream problems;
  std::vector<std::vector<int>> sinks_expected(netlist.nets.size());
  std::vector<int> driver_expected(netlist.nets.size(), OPEN);
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    const Block& block = netlist.blocks[b];
    if (block.type == EMPTY)
      continue;
    int last = is_pad(block.type) ? 0 : lut_size + 1;
    for (int j = 0; j <= last; ++j) {
      int net = block.nets[j];
      if (net == OPEN)
        continue;
      if (net < 0 || net >= netlist.num_nets()) {
        problems << "block " << b << " has bad net " << net << "\n";
        continue;
      }
      bool drives = j == 0 && block.type != OUTPAD;
      if (drives) {
        driver_expected[net] = b;
      } else {
        sinks_expected[net].push_back(b);
      }
    }
  }
  for (int n = 0; n < netlist.num_nets(); ++n) {
    std::vector<int> pins = pins_of(netlist, n);
    if (pins.empty() || pins[0] != driver_expected[n]) {
      problems << "net " << n << " driver mismatch\n";
      continue;
    }
    std::vector<int> sinks(pins.begin() + 1, pins.end());
    std::vector<int> expected = sinks_expected[n];
    std::sort(sinks.begin(), sinks.end());
    std::sort(expected.begin(), expected.end());
    if (sinks != expected)
      problems << "net " << n << " sinks mismatch\n";
  }
  return problems.str();
}

} // namespace ploxen::test

// A ".net" file as read: its records, in file order, with the line each starts on.
//
// Every name and field is a view into `text`, which the structure owns (on the heap, so the views
// survive moving the structure); pin lists and subblock fields lie back to back in `tokens`.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/console.h"

namespace ploxen::check {

struct NetGlobal {
  std::string_view name;
  int line = 0;
};

struct NetPad {
  bool is_input = true;
  std::string_view name;
  std::string_view net; // the one entry of its pin list
  int line = 0;
};

struct NetSubblock {
  std::string_view name;
  int first_field = 0; // K inputs, the output, the clock: tokens[first_field ...]
  int num_fields = 0;
  int line = 0;
};

struct NetCluster {
  std::string_view name;
  std::string_view comment; // text after '#' on the header line, trimmed; empty for none
  int first_pin = 0;        // tokens[first_pin ...]
  int num_pins = 0;
  int first_subblock = 0; // subblocks[first_subblock ...]
  int num_subblocks = 0;
  int line = 0;
  int pin_line = 0;
};

struct NetFile {
  std::unique_ptr<const std::string> text;
  std::vector<std::string_view> tokens;
  std::vector<NetGlobal> globals;
  std::vector<NetPad> pads;
  std::vector<NetCluster> clusters;
  std::vector<NetSubblock> subblocks;

  std::string_view pin(const NetCluster& c, int p) const { return tokens[c.first_pin + p]; }
  std::string_view field(const NetSubblock& s, int f) const { return tokens[s.first_field + f]; }
  const NetSubblock& subblock(const NetCluster& c, int k) const {
    return subblocks[c.first_subblock + k];
  }
};

// Reads the text of a ".net" file. A malformed file prints "Error in <file> line <n>: ..." on
// `console.out` and throws RunError(1).
NetFile read_net_text(std::string text, const std::string& file_name, Console& console);

// The same, from a file; a file that cannot be opened is reported likewise.
NetFile read_net_file(const std::string& file_name, Console& console);

} // namespace ploxen::check

// The option lists of the programs' --help texts.
#pragma once

#include <ostream>
#include <span>

namespace ploxen {

struct OptionHelp {
  const char* option;  // the option word with its value, as typed: "-lut_size <int>"
  const char* meaning; // one line, ending with the default: "LUT inputs, 2..7 (default 4)"
};

// Each option on a line of its own, indented by 2, and its meaning on the next, indented by 6,
// so that a meaning of up to 73 characters stays within 79 columns, however long the option.
void print_option_list(std::ostream& out, std::span<const OptionHelp> options);

} // namespace ploxen

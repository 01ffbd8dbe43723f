// The two-pass reader the one-pass one replaced, kept as its oracle (see the .cpp), and the
// reading and checking of a netlist with it, as the program does with its own reader.
#pragma once

#include <string_view>

#include "netlist/blif_parser.h"
#include "netlist_test_util.h"

namespace ploxen::test {

BlifContents parse_blif_two_pass(std::string_view text, int lut_size, Console& console);

// What read_blif_text gives for the text, read with the two-pass reader.
ReadOutcome read_blif_two_pass(std::string_view text, int lut_size);

} // namespace ploxen::test

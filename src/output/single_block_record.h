// A logic block written as a cluster of its own (the run without clustering).
#pragma once

#include "netlist/netlist.h"
#include "output/token_writer.h"
#include "support/file_io.h"

namespace ploxen {

// The ".clb" header, the pin line and the subblock line of one LUT, LATCH or LUT_AND_LATCH
// block, followed by an empty line. Pins 0..K-1 are the LUT inputs, K the output, K+1 the clock.
void write_single_block_record(OutputFile& file, TokenWriter& tokens, const Netlist& netlist,
                               int block);

} // namespace ploxen

// A flip-flop cell (yosys's or a vendor's) written as a rising- or falling-edge latch of its Q,
// with a new LUT in front computing the next state where the cell has an enable, a synchronous
// reset or an inverted data input. yosys's cells and the vendor tables share it, so that every
// such cell becomes the same netlist.
#pragma once

#include "prep/design.h"
#include "prep/prep_params.h"
#include "prep/yosys_cells.h"

namespace ploxen::prep {

// The nets of the cell's pins; NO_NET for a pin the cell does not have.
struct FlipFlopNets {
  NetId clock = NO_NET, data = NO_NET, enable = NO_NET, reset = NO_NET, output = NO_NET;
};

// Adds the latch (and its next-state LUT, named Q$next or Q$next$N) to `n`. `init` is the
// latch's initial value as written (0, 1 or 3 unknown); `model` names the cell in messages.
void add_flip_flop(BlifModel& n, NameArena& arena, const FlipFlopCell& cell,
                   const FlipFlopNets& nets, uint8_t init, std::string_view model, int line,
                   PrepStats& stats);

} // namespace ploxen::prep

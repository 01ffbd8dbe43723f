// One instance of a vendor cell written into the flat netlist as the LUTs, latch and buffers
// its table entry describes.
#pragma once

#include <string>
#include <vector>

#include "prep/design.h"
#include "prep/prep_params.h"
#include "prep/vendor_cells.h"
#include "support/console.h"

namespace ploxen::prep {

struct VendorInstance {
  const VendorCell& cell;
  CellParams params;
  std::vector<PinBinding> pins; // the formal pins and the flat nets they connect
  int line = 0;
};

// Adds the instance's pieces to `n`; an unknown or missing pin or parameter is an error at the
// instance's line.
void expand_vendor_cell(BlifModel& n, NameArena& arena, const VendorInstance& inst,
                        const std::string& file, Console& console, PrepStats& stats);

} // namespace ploxen::prep

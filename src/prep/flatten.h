// Hierarchy: the top model is the first model of the file that no .subckt of the file
// instantiates; its instances of models defined in the file are flattened recursively. A net
// inside an instance is named after the instance path: INSTANCE.NET, with INSTANCE the name of a
// .cname line after the .subckt, else MODEL_I (I counting the .subckt lines of the parent from 0).
#pragma once

#include "prep/design.h"
#include "prep/prep_params.h"
#include "support/console.h"

namespace ploxen::prep {

// The flat netlist of the design's top model (the top model itself is taken over when it has no
// instances); yosys flip-flop cells become latches, behind a next-state LUT where they have an
// enable or a synchronous reset. Instances of models without a netlist (undefined or .blackbox)
// are all named in one error first.
BlifModel flatten_design(Design& d, const PrepParams& params, Console& console, PrepStats& stats);

} // namespace ploxen::prep

// Constant folding and buffer collapsing.
//
// A LUT without inputs is a constant driver; it is folded into every LUT it feeds (the input is
// fixed in the truth table and removed, with any input the new function no longer depends on),
// repeatedly, so constants travel through the logic. Constant drivers stay only as generators for
// primary outputs and latches (the dead-logic pass removes the others).
//
// A one-input identity LUT (and a .conn) joins its input and output into one net, which keeps
// the primary-output name when one is involved. When both names must survive (the output is a
// primary output and the input a primary input, another primary output or a latch output), the
// buffer stays.
#pragma once

#include "prep/design.h"
#include "prep/drivers.h"
#include "prep/prep_params.h"

namespace ploxen::prep {

void fold_constants(BlifModel& n, int lut_size, PrepStats& stats);

// Removes the buffers and points every reference at the joined net. A LUT that then reads one net
// twice gets the inputs merged; returns whether that happened (folding may then find more).
bool collapse_buffers(BlifModel& n, PrepStats& stats);

// Merges inputs of the LUT that are the same net; returns whether there were any.
bool merge_repeated_inputs(BlifModel& n, Lut& l);

// Removes the inputs the function of the LUT does not depend on; returns how many.
uint32_t drop_vacuous_inputs(BlifModel& n, Lut& l);

} // namespace ploxen::prep

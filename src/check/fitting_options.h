// Checked against other architecture options than the packing's, a ".net" file gives many
// violations and no word of the options. ploxen writes every record in the layout of its
// options, so the file shows which ones it was packed with: this finds them and, when the whole
// check passes under them, names them.
#pragma once

#include "check/check_params.h"
#include "check/function_file.h"
#include "check/net_file.h"
#include "support/console.h"

namespace ploxen::check {

// After a check of `given` found violations: when the file's own layout differs from `given`
// and the whole check (the netlist read anew) passes under it, one "Hint:  " line on standard
// error naming those options. The layout: K + 2 subblock fields, I + N + Q cluster pins, block k's
// output on pin I + k, the first clock on pin I + N (the first one the writer gives out), and
// ".global" lines for global clocks.
void point_to_fitting_options(const CheckParams& given, const NetFile& file,
                              const FunctionFile* functions, Console& console);

} // namespace ploxen::check

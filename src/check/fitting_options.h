// Checked against other architecture options than the packing's, a ".net" file gives many
// violations and no word of the options. ploxen writes every record in the layout of its
// options, so the file shows which ones it was packed with: this finds them and, when the whole
// check passes under them, names them.
#pragma once

#include <optional>

#include "check/check_params.h"
#include "check/function_file.h"
#include "check/net_file.h"
#include "support/console.h"

namespace ploxen::check {

// The architecture the records of `file` are laid out for, with the files of `given`; none when
// the records do not agree on one. From the subblock fields (K + 2 of them), the cluster pin
// lists (I + N + Q), the output field of block k (I + k), the first clock pin (I + N, the first
// one the writer gives out) and the ".global" lines.
std::optional<CheckParams> layout_options(const NetFile& file, const CheckParams& given);

// After a check of `given` found violations: when the file's own layout differs from `given`
// and the whole check (the netlist read anew) passes under it, one "Hint:  " line on standard
// error naming those options.
void point_to_fitting_options(const CheckParams& given, const NetFile& file,
                              const FunctionFile* functions, Console& console);

} // namespace ploxen::check

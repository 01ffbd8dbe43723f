// Functions: every LUT's truth table in the -function_in file equals the LUT function that
// ploxen's reader takes from the BLIF.
#pragma once

#include <string_view>
#include <vector>

#include "check/check_context.h"
#include "check/function_file.h"

namespace ploxen::check {

// Returns, per design block, its table from the file (empty where there is none).
std::vector<std::string_view> check_functions(const CheckContext& context,
                                              const FunctionFile& functions, CheckStats& stats);

// Whether the entry of a truth table matters: positions of inputs without a net read as 0, so
// only the entries with those bits 0 are used.
bool is_significant(const DesignBlock& block, int lut_size, size_t entry);

} // namespace ploxen::check

// Truth-table rows of a LUT, as written under its ".names" line.
#pragma once

#include <span>
#include <string_view>

namespace ploxen {

// Applies one row (the line text, comment removed) to a LUT's table of 2^lut_size characters:
// every position the row covers becomes the row's output value character. A LUT without inputs
// takes the first non-blank character of the row for all positions. Returns false, leaving the
// table as it was, when the row has no output value.
bool apply_truth_table_row(std::string_view row, int lut_size, bool has_inputs,
                           std::span<char> table);

} // namespace ploxen

// Truth-table rows of a LUT, as written under its ".names" line.
#pragma once

#include <span>
#include <string_view>

namespace ploxen {

// Which kind of cover the rows of one LUT have formed so far. Only a cover whose rows all have
// the output value '0' is an OFF-set: its function is '1' exactly where no row covers. Every
// other cover (rows ending in '1', mixed or other values) sets the positions its rows cover.
enum class CoverPhase { no_rows, off_set, positions };

// Applies one row (the line text, comment removed) to a LUT's table of 2^lut_size characters,
// which starts as all '0'. Returns false, leaving the table and the phase as they were, when the
// row has no output value. A LUT without inputs takes the first non-blank character of the row
// for all positions.
//
// While the cover is an OFF-set the table holds '1' at the positions covered so far; a row with
// another value turns it back into the position reading of every row so far (all '0') and goes on
// by positions. `finish_cover` completes the table once the LUT's last row has been read.
bool apply_truth_table_row(std::string_view row, int lut_size, bool has_inputs,
                           std::span<char> table, CoverPhase& phase);

// Completes a LUT's table after its last row: an OFF-set cover becomes its complement.
void finish_cover(CoverPhase phase, std::span<char> table);

} // namespace ploxen

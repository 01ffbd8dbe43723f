// yosys's internal cells as write_blif -icells (or a design with cells left unmapped) writes
// them: `.subckt $_DFF_P_ C=clk D=d Q=q`, also as `.gate` with -gates. The synchronous flip-flops
// ($_DFF_, $_DFFE_, $_SDFF_, $_SDFFE_, $_SDFFCE_) become latches, with their enable and reset as
// logic in front; every other cell is an error naming the yosys commands that map it away.
#pragma once

#include <string>
#include <string_view>

namespace ploxen::prep {

bool is_yosys_cell(std::string_view model);

// yosys's LUT cell, `.subckt $lut A[0]=a A[1]=b Y=y` with `.param LUT 0110` (bit i of the
// parameter, counted from the right, is the output for the input value i, A[0] lowest).
inline bool is_yosys_lut(std::string_view model) {
  return model == "$lut";
}

// A flip-flop cell whose every control acts at the clock edge. The letters of the cell's name
// give the polarities: $_DFF_C_, $_DFFE_CE_, $_SDFF_CRV_, $_SDFFE_CRVE_ and $_SDFFCE_CRVE_ (C
// clock, E enable, R reset: P active high, N active low; V the reset value 0 or 1).
struct FlipFlopCell {
  bool rising_edge = true;
  bool has_enable = false, enable_high = true;
  bool has_reset = false, reset_high = true, reset_value = false;
  bool reset_needs_enable = false; // $_SDFFCE_: the reset acts only when enabled
  bool data_inverted = false;      // the cell stores the inverse of D (Xilinx IS_D_INVERTED)
};

// Whether the model is such a cell; fills `cell` when it is.
bool parse_flip_flop_cell(std::string_view model, FlipFlopCell& cell);

// The value the flip-flop takes at the clock edge.
bool next_state(const FlipFlopCell& cell, bool d, bool enable, bool reset, bool q);

// Where input `position` of a $lut cell is connected: "A[3]" gives 3, "A" (a one-input cell) 0;
// -1 for any other pin name.
int lut_cell_input(std::string_view pin);

// What is wrong with a cell that is not read, and what to run in yosys so that it does not
// appear: the two lines of the error.
struct CellProblem {
  std::string what, hint;
};
CellProblem yosys_cell_problem(std::string_view model);

// The yosys command that maps any design into K-input LUTs and plain rising-edge flip-flops.
extern const char* const LUT_SYNTHESIS_RECIPE;
// The recipe with K given.
std::string recipe_for(int lut_size);

} // namespace ploxen::prep

// yosys's internal cells as write_blif -icells (or a design with cells left unmapped) writes
// them: `.subckt $_DFF_P_ C=clk D=d Q=q`. The two plain flip-flops become latches; every other
// cell is an error naming the yosys commands that map it away.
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

// The flip-flop cells: $_DFF_P_ (rising edge) and $_DFF_N_ (falling edge).
bool is_yosys_flip_flop(std::string_view model, bool& rising_edge);

// Where input `position` of a $lut cell is connected: "A[3]" gives 3, "A" (a one-input cell) 0;
// -1 for any other pin name.
int lut_cell_input(std::string_view pin);

// What to run in yosys so that the cell does not appear.
std::string yosys_cell_recipe(std::string_view model);

} // namespace ploxen::prep

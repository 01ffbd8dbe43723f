// yosys's internal cells as write_blif -icells (or a design with cells left unmapped) writes
// them: `.subckt $_DFF_P_ C=clk D=d Q=q`. The two plain flip-flops become latches; every other
// cell is an error naming the yosys commands that map it away.
#pragma once

#include <string>
#include <string_view>

namespace ploxen::prep {

bool is_yosys_cell(std::string_view model);

// The flip-flop cells: $_DFF_P_ (rising edge) and $_DFF_N_ (falling edge).
bool is_yosys_flip_flop(std::string_view model, bool& rising_edge);

// What to run in yosys so that the cell does not appear.
std::string yosys_cell_recipe(std::string_view model);

} // namespace ploxen::prep

#include "prep/yosys_cells.h"

namespace ploxen::prep {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

} // namespace

bool is_yosys_cell(std::string_view model) {
  return starts_with(model, "$");
}

bool is_yosys_flip_flop(std::string_view model, bool& rising_edge) {
  rising_edge = model == "$_DFF_P_";
  return rising_edge || model == "$_DFF_N_";
}

int lut_cell_input(std::string_view pin) {
  if (pin == "A")
    return 0;
  if (pin.size() < 4 || pin.substr(0, 2) != "A[" || pin.back() != ']')
    return -1;
  int position = 0;
  for (char c : pin.substr(2, pin.size() - 3)) {
    if (c < '0' || c > '9' || position > 1000)
      return -1;
    position = position * 10 + (c - '0');
  }
  return position;
}

std::string yosys_cell_recipe(std::string_view model) {
  if (starts_with(model, "$_DLATCH") || starts_with(model, "$_SR_") || model == "$dlatch" ||
      model == "$sr")
    return "A level-sensitive latch cannot go into a logic block's flip-flop: describe the "
           "storage as a clocked flip-flop in the design.";
  if (starts_with(model, "$_DFF") || starts_with(model, "$_SDFF") ||
      starts_with(model, "$_ALDFF") || starts_with(model, "$_DFFSR") ||
      starts_with(model, "$dff") || starts_with(model, "$adff") || starts_with(model, "$sdff") ||
      starts_with(model, "$aldff"))
    return "Turn every flip-flop into a plain rising-edge one before mapping: in yosys run "
           "async2sync; dfflegalize -cell $_DFF_P_ 0 (or dffunmap) before abc -lut K.";
  return "Map the logic into LUTs with yosys abc -lut K (techmap first for cells abc does not "
         "take) and write it with write_blif, without -icells.";
}

} // namespace ploxen::prep

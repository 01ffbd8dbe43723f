#include "prep/yosys_cells.h"

namespace ploxen::prep {

namespace {

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// "P" or "N": true for P.
bool polarity(char letter, bool& high) {
  // Written even for a letter that is neither, so the value counts only when the return is true.
  high = letter == 'P';
  return letter == 'P' || letter == 'N';
}

// The letters between the family's prefix and the closing '_', if the model is of the family.
bool suffix_of(std::string_view model, std::string_view family, size_t letters,
               std::string_view& suffix) {
  // The exact length separates cells that share a prefix: $_DFF_P_ has one letter after $_DFF_,
  // while $_DFF_PP0_ has three and is turned down.
  if (!starts_with(model, family) || model.size() != family.size() + letters + 1 ||
      model.back() != '_')
    return false;
  suffix = model.substr(family.size(), letters);
  return true;
}

// Reads letters 1 and 2 of the suffix; letter 0 is the clock edge, which the caller decodes.
bool reset_letters(std::string_view suffix, FlipFlopCell& cell) {
  cell.has_reset = true;
  cell.reset_value = suffix[2] == '1';
  return polarity(suffix[1], cell.reset_high) && (suffix[2] == '0' || suffix[2] == '1');
}

} // namespace

const char* const LUT_SYNTHESIS_RECIPE =
    "yosys -p 'read_verilog DESIGN.v; synth -flatten -top TOP; async2sync; dfflegalize -cell "
    "$_DFF_P_ 0; abc -lut K; opt_clean -purge; write_blif OUT.blif'";

std::string recipe_for(int lut_size) {
  std::string recipe = LUT_SYNTHESIS_RECIPE;
  recipe.replace(recipe.find("-lut K"), 6, "-lut " + std::to_string(lut_size));
  return recipe;
}

bool is_yosys_cell(std::string_view model) {
  return starts_with(model, "$");
}

bool parse_flip_flop_cell(std::string_view model, FlipFlopCell& cell) {
  // Clears what an earlier call left. After a false return the cell may be partly filled and must
  // not be used.
  cell = FlipFlopCell();
  std::string_view s;
  if (suffix_of(model, "$_DFF_", 1, s))
    return polarity(s[0], cell.rising_edge);
  if (suffix_of(model, "$_DFFE_", 2, s)) {
    cell.has_enable = true;
    return polarity(s[0], cell.rising_edge) && polarity(s[1], cell.enable_high);
  }
  if (suffix_of(model, "$_SDFF_", 3, s))
    return polarity(s[0], cell.rising_edge) && reset_letters(s, cell);
  // Both families have the same four letters and differ only in whether the reset waits for the
  // enable. Whichever call matches leaves its letters in s.
  const bool reset_first = suffix_of(model, "$_SDFFE_", 4, s);
  if (reset_first || suffix_of(model, "$_SDFFCE_", 4, s)) {
    cell.has_enable = true;
    cell.reset_needs_enable = !reset_first;
    return polarity(s[0], cell.rising_edge) && reset_letters(s, cell) &&
           polarity(s[3], cell.enable_high);
  }
  return false;
}

bool next_state(const FlipFlopCell& cell, bool d, bool enable, bool reset, bool q) {
  const bool enabled = !cell.has_enable || enable == cell.enable_high;
  const bool resetting = cell.has_reset && reset == cell.reset_high;
  if (resetting && (enabled || !cell.reset_needs_enable))
    return cell.reset_value;
  return enabled ? d != cell.data_inverted : q;
}

int lut_cell_input(std::string_view pin) {
  if (pin == "A")
    return 0;
  if (pin.size() < 4 || pin.substr(0, 2) != "A[" || pin.back() != ']')
    return -1;
  int position = 0;
  for (char c : pin.substr(2, pin.size() - 3)) {
    // Checking the position before the multiplication bounds it at 10009, so a long run of digits
    // cannot overflow. "A[12]" goes through 1 to 12.
    if (c < '0' || c > '9' || position > 1000)
      return -1;
    position = position * 10 + (c - '0');
  }
  return position;
}

CellProblem yosys_cell_problem(std::string_view model) {
  const std::string name(model);
  if (starts_with(model, "$_DLATCH") || starts_with(model, "$_SR_") || model == "$dlatch" ||
      model == "$adlatch" || model == "$dlatchsr" || model == "$sr")
    return {"the yosys cell " + name +
                " is a level-sensitive latch, which a logic block cannot hold (its flip-flop "
                "is edge-triggered).",
            "Describe the storage as a flip-flop clocked on the rising edge in the design."};
  if (starts_with(model, "$_DFF") || starts_with(model, "$_SDFF") || starts_with(model, "$_ALDFF"))
    return {"the yosys cell " + name +
                " is a flip-flop with an asynchronous set, reset or load, which a logic "
                "block's flip-flop does not have.",
            "Make those controls synchronous and turn the flip-flops into plain rising-edge ones "
            "(async2sync, dfflegalize) as this recipe does, with K as -lut_size (async2sync "
            "makes a reset take effect at the next clock edge):\n  " +
                std::string(LUT_SYNTHESIS_RECIPE)};
  if (starts_with(model, "$_"))
    return {"the yosys cell " + name + " is a gate, not a LUT.",
            "Map the logic into LUTs with yosys abc -lut K (techmap first for cells abc does "
            "not take) and write it with write_blif, without -icells."};
  return {"the yosys cell " + name + " is a word-level cell: the design is not synthesised.",
          "Synthesise it into K-input LUTs and flip-flops first: " +
              std::string(LUT_SYNTHESIS_RECIPE) + "."};
}

} // namespace ploxen::prep

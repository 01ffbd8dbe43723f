#include "prep/vendor_cells.h"

#include <algorithm>

namespace ploxen::prep {

std::string_view CellParams::value(std::string_view name) const {
  for (size_t i = 0; i < count; ++i)
    if (first[i].name == name)
      return first[i].value;
  return {};
}

std::string_view CellParams::text(std::string_view name, std::string_view fallback) const {
  std::string_view written = value(name);
  if (written.empty())
    return fallback;
  if (written.size() >= 2 && written.front() == '"' && written.back() == '"')
    written = written.substr(1, written.size() - 2);
  return written;
}

bool CellParams::bit(std::string_view name, size_t i) const {
  const std::string_view digits = value(name);
  return i < digits.size() && digits[digits.size() - 1 - i] == '1';
}

namespace {

// A name ending in '*' stands for every cell name it starts.
bool name_matches(std::string_view model, std::string_view name) {
  if (!name.empty() && name.back() == '*')
    return model.substr(0, name.size() - 1) == name.substr(0, name.size() - 1);
  return model == name;
}

bool has_pin(const VendorCell& cell, std::string_view pin) {
  for (const LutPiece& piece : cell.luts) {
    if (pin == piece.output)
      return true;
    for (const char* input : piece.inputs)
      if (input && pin == input)
        return true;
  }
  for (const FlipFlopPiece& piece : cell.flip_flops)
    for (const char* name : {piece.clock, piece.data, piece.enable, piece.reset, piece.output})
      if (name && pin == name)
        return true;
  for (const char* name : cell.other_pins)
    if (pin == name)
      return true;
  return false;
}

} // namespace

bool is_vendor_cell(std::string_view model) {
  return find_vendor_cell(model, nullptr, 0) != nullptr;
}

const VendorCell* find_vendor_cell(std::string_view model, const PinBinding* pins, size_t count) {
  const VendorCell* first = nullptr;
  for (const auto* table : {&ice40_cells(), &xilinx_cells(), &ecp5_cells()})
    for (const VendorCell& cell : *table) {
      if (!name_matches(model, cell.name))
        continue;
      if (!first)
        first = &cell;
      const bool all_pins = std::all_of(
          pins, pins + count, [&](const PinBinding& pin) { return has_pin(cell, pin.formal); });
      if (all_pins)
        return &cell;
    }
  return first;
}

std::string vendor_cell_problem(const VendorCell& cell, const CellParams& params) {
  if (cell.cannot_hold)
    return cell.cannot_hold;
  for (const FlipFlopPiece& piece : cell.flip_flops)
    if (piece.configure) {
      FlipFlopSetup setup;
      piece.configure(params, setup);
      if (!setup.problem.empty())
        return setup.problem;
    }
  return {};
}

} // namespace ploxen::prep

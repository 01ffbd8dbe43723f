// The cells of the vendor libraries that yosys's synth_ice40, synth_xilinx and synth_ecp5 leave
// in a netlist (written with write_blif -param), described as what a LUT netlist holds: LUTs
// (the vendor's own, carry and mux cells, buffers), flip-flops whose every control acts at the
// clock edge, and for each the parameters that set them. One table per family, each cell as
// yosys's simulation model of it (techlibs/*/cells_sim.v) defines it; a cell or a parameter
// setting no LUT netlist can hold (asynchronous controls, memories, I/O) says why.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "prep/design.h"
#include "prep/yosys_cells.h"

namespace ploxen::prep {

// The parameters of one instance, as write_blif -param gives them: binary digits (most
// significant first) or a quoted string.
struct CellParams {
  const ParamBinding* first = nullptr;
  size_t count = 0;

  // The value as written; empty when the parameter is not given.
  std::string_view value(std::string_view name) const;
  // A string parameter without its quotes, or `fallback` (the model's default) when absent.
  std::string_view text(std::string_view name, std::string_view fallback) const;
  // Bit i (0 the least significant) of a binary parameter; absent digits are 0.
  bool bit(std::string_view name, size_t i) const;
};

inline bool bit_of(uint32_t value, int i) {
  return (value >> i) & 1;
}

constexpr int MAX_PIECE_INPUTS = 6;

// One LUT of a cell: `output` is a pin or, starting with '~', a net inside the cell; input i
// (a pin or inner net) is bit i of the value `function` is given.
struct LutPiece {
  const char* output;
  std::array<const char*, MAX_PIECE_INPUTS> inputs;
  bool (*function)(uint32_t inputs, const CellParams& params);
};

// What a flip-flop cell's parameters make of it.
struct FlipFlopSetup {
  FlipFlopCell cell;
  uint8_t init = 3;    // 0, 1, or 3 where the model leaves it unknown
  std::string problem; // why no logic block's flip-flop can be it; empty if one can
};

// The cell's flip-flop: its pins (nullptr where it has none) and its setup, fixed or
// (`configure`) set by the parameters.
struct FlipFlopPiece {
  const char *clock, *data, *enable, *reset, *output;
  void (*configure)(const CellParams& params, FlipFlopSetup& setup);
};

struct PinDefault {
  const char* pin;
  bool value; // what an unconnected input reads
};

enum class VendorKind : uint8_t { lut, flip_flop, carry_or_mux, buffer, constant };

struct VendorCell {
  const char* name = nullptr;
  VendorKind kind = VendorKind::lut;
  std::vector<LutPiece> luts = {};
  std::vector<FlipFlopPiece> flip_flops = {}; // none or one
  std::vector<PinDefault> defaults = {};
  std::vector<const char*> required = {};   // parameters without which the function is unknown
  std::vector<const char*> other_pins = {}; // pins the cell has that no piece reads
  const char* cannot_hold = nullptr;        // set: no LUT netlist holds the cell, and why
};

// The table entry of that name (families share some names, such as LUT4 and INV: the one whose
// pins the instance uses), else nullptr.
const VendorCell* find_vendor_cell(std::string_view model, const PinBinding* pins, size_t count);
bool is_vendor_cell(std::string_view model);

// Why no LUT netlist holds this instance of the cell (an asynchronous flip-flop, a parameter
// value that is not read); empty when one does.
std::string vendor_cell_problem(const VendorCell& cell, const CellParams& params);

// The families' tables, each in its own file.
const std::vector<VendorCell>& ice40_cells();
const std::vector<VendorCell>& xilinx_cells();
const std::vector<VendorCell>& ecp5_cells();

} // namespace ploxen::prep

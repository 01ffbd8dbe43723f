// Lattice iCE40, as synth_ice40 writes it: SB_LUT4, SB_CARRY, the SB_DFF* flip-flops and the
// global buffer SB_GB; the rest of the library (I/O, memories, PLLs, DSPs) cannot be held. The
// simulation model powers every flip-flop up at 0 (SB_DFF_INIT), and synth_ice40 turns a
// register's initial 1 into a 0 through inverted logic, so each latch is written with 0.
#include "prep/vendor_cells.h"

namespace ploxen::prep {

namespace {

// SB_DFF[N][E][SR|SS]: edge, enable, synchronous reset (value), the reset acting only when
// the cell is enabled (the E variants).
template <bool Rising, bool Enable, int ResetValue>
void sb_dff(const CellParams&, FlipFlopSetup& setup) {
  setup.cell.rising_edge = Rising;
  setup.cell.has_enable = Enable;
  setup.cell.has_reset = ResetValue >= 0;
  setup.cell.reset_value = ResetValue == 1;
  setup.cell.reset_needs_enable = Enable;
  setup.init = 0;
}

template <bool Rising, bool Enable, int ResetValue> VendorCell flip_flop(const char* name) {
  const char* reset = ResetValue < 0 ? nullptr : ResetValue == 0 ? "R" : "S";
  return {name,
          VendorKind::flip_flop,
          {},
          {{"C", "D", Enable ? "E" : nullptr, reset, "Q", sb_dff<Rising, Enable, ResetValue>}},
          Enable ? std::vector<PinDefault>{{"E", true}} : std::vector<PinDefault>{}};
}

VendorCell cannot_hold(const char* name, const char* why) {
  VendorCell cell{name, VendorKind::flip_flop};
  cell.cannot_hold = why;
  return cell;
}

const char* const ASYNC_RESET = "a flip-flop with an asynchronous reset";
const char* const ASYNC_SET = "a flip-flop with an asynchronous set";

} // namespace

const std::vector<VendorCell>& ice40_cells() {
  static const std::vector<VendorCell> cells = {
      {"SB_LUT4",
       VendorKind::lut,
       {{"O",
         {"I0", "I1", "I2", "I3"},
         [](uint32_t v, const CellParams& p) { return p.bit("LUT_INIT", v); }}},
       {},
       {{"I0", false}, {"I1", false}, {"I2", false}, {"I3", false}},
       {"LUT_INIT"}},
      {"SB_CARRY",
       VendorKind::carry_or_mux,
       {{"CO",
         {"I0", "I1", "CI"},
         [](uint32_t v, const CellParams&) {
           const bool i0 = bit_of(v, 0), i1 = bit_of(v, 1), ci = bit_of(v, 2);
           return (i0 && i1) || ((i0 || i1) && ci);
         }}}},
      {"SB_GB",
       VendorKind::buffer,
       {{"GLOBAL_BUFFER_OUTPUT",
         {"USER_SIGNAL_TO_GLOBAL_BUFFER"},
         [](uint32_t v, const CellParams&) { return bit_of(v, 0); }}}},
      flip_flop<true, false, -1>("SB_DFF"),
      flip_flop<true, true, -1>("SB_DFFE"),
      flip_flop<true, false, 0>("SB_DFFSR"),
      flip_flop<true, false, 1>("SB_DFFSS"),
      flip_flop<true, true, 0>("SB_DFFESR"),
      flip_flop<true, true, 1>("SB_DFFESS"),
      flip_flop<false, false, -1>("SB_DFFN"),
      flip_flop<false, true, -1>("SB_DFFNE"),
      flip_flop<false, false, 0>("SB_DFFNSR"),
      flip_flop<false, false, 1>("SB_DFFNSS"),
      flip_flop<false, true, 0>("SB_DFFNESR"),
      flip_flop<false, true, 1>("SB_DFFNESS"),
      cannot_hold("SB_DFFR", ASYNC_RESET),
      cannot_hold("SB_DFFER", ASYNC_RESET),
      cannot_hold("SB_DFFNR", ASYNC_RESET),
      cannot_hold("SB_DFFNER", ASYNC_RESET),
      cannot_hold("SB_DFFS", ASYNC_SET),
      cannot_hold("SB_DFFES", ASYNC_SET),
      cannot_hold("SB_DFFNS", ASYNC_SET),
      cannot_hold("SB_DFFNES", ASYNC_SET),
      cannot_hold("SB_IO*", "an I/O cell"),
      cannot_hold("SB_GB_IO", "an I/O cell"),
      cannot_hold("SB_RAM40_4K*", "a block RAM"),
      cannot_hold("SB_SPRAM256KA", "a block RAM"),
      cannot_hold("SB_PLL40_*", "a PLL"),
      cannot_hold("SB_MAC16", "a DSP block"),
  };
  return cells;
}

} // namespace ploxen::prep

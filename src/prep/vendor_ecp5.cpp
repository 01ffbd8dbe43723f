// Lattice ECP5, as synth_ecp5 writes it: LUT4 and LUT2, the wide-function muxes PFUMX and
// L6MUX21, the carry cell CCU2C, INV, the flip-flop TRELLIS_FF in its synchronous modes and the
// FD1S3/FD1P3 flip-flops without asynchronous controls; the rest (I/O, memories, DSPs, PLLs)
// cannot be held. A flip-flop's initial value is its set/reset value (REGSET), as the
// simulation model has it, so these netlists keep the design's initial values.
#include "prep/vendor_cells.h"

namespace ploxen::prep {

namespace {

// The LUT4 of INIT over (A, B, C, D) = bits 0..3 of v.
bool lut4(uint32_t v, const CellParams& p, const char* init) {
  return p.bit(init, v & 15);
}

// One half of CCU2C over (A, B, C, D, carry in): its sum, and the carry it passes on. With
// INJECT1 "YES" (the model's default) the carry in is not added and no carry is generated.
bool ccu2c_sum(uint32_t v, const CellParams& p, const char* init, const char* inject) {
  const bool injected = p.text(inject, "YES") == "YES";
  return lut4(v, p, init) != (!injected && bit_of(v, 4));
}

bool ccu2c_carry(uint32_t v, const CellParams& p, const char* init, const char* inject) {
  const bool injected = p.text(inject, "YES") == "YES";
  const bool generate = !injected && p.bit(init, v & 3); // the LUT2 of INIT[3:0] over A, B
  return lut4(v, p, init) ? bit_of(v, 4) : generate;
}

// O = select ? second : first, inputs (first, second, select).
bool mux(uint32_t v, const CellParams&) {
  return bit_of(v, 2) ? bit_of(v, 1) : bit_of(v, 0);
}

// TRELLIS_FF: every mode and polarity from its parameters, with the model's defaults.
void trellis_ff(const CellParams& p, FlipFlopSetup& setup) {
  const std::string_view clock = p.text("CLKMUX", "CLK"), enable = p.text("CEMUX", "1"),
                         reset = p.text("LSRMUX", "LSR"), mode = p.text("SRMODE", "LSR_OVER_CE"),
                         value = p.text("REGSET", "RESET"), lsr = p.text("LSRMODE", "LSR");
  if (mode == "ASYNC")
    setup.problem = "a flip-flop with an asynchronous set or reset (SRMODE \"ASYNC\")";
  else if (lsr == "PRLD")
    setup.problem = "a flip-flop with a preload (LSRMODE \"PRLD\")";
  else if ((clock != "CLK" && clock != "INV") || (reset != "LSR" && reset != "INV") ||
           (enable != "1" && enable != "CE" && enable != "INV") ||
           (value != "RESET" && value != "SET") || mode != "LSR_OVER_CE")
    setup.problem = "a flip-flop with a parameter value that is not read (CLKMUX, CEMUX, "
                    "LSRMUX, SRMODE or REGSET)";
  setup.cell.rising_edge = clock == "CLK";
  setup.cell.has_enable = enable != "1";
  setup.cell.enable_high = enable == "CE";
  setup.cell.has_reset = true;
  setup.cell.reset_high = reset == "LSR";
  setup.cell.reset_value = value == "SET";
  setup.init = value == "SET" ? 1 : 0;
}

// FD1S3 (no enable) and FD1P3 (enable SP): AX/AY no reset, IX/JX a synchronous reset (CD) or
// set (PD) that acts whatever the enable; X types start at 0, Y and J types at 1.
template <bool Enable, int ResetValue, int Init> void fd1(const CellParams&, FlipFlopSetup& setup) {
  setup.cell.has_enable = Enable;
  setup.cell.has_reset = ResetValue >= 0;
  setup.cell.reset_value = ResetValue == 1;
  setup.init = Init;
}

template <bool Enable, int ResetValue, int Init> VendorCell fd1_cell(const char* name) {
  const char* reset = ResetValue < 0 ? nullptr : ResetValue == 0 ? "CD" : "PD";
  return {name,
          VendorKind::flip_flop,
          {},
          {{"CK", "D", Enable ? "SP" : nullptr, reset, "Q", fd1<Enable, ResetValue, Init>}}};
}

VendorCell cannot_hold(const char* name, const char* why) {
  VendorCell cell{name, VendorKind::flip_flop};
  cell.cannot_hold = why;
  return cell;
}

} // namespace

const std::vector<VendorCell>& ecp5_cells() {
  static const std::vector<VendorCell> cells = {
      {"LUT4",
       VendorKind::lut,
       {{"Z",
         {"A", "B", "C", "D"},
         [](uint32_t v, const CellParams& p) { return lut4(v, p, "INIT"); }}},
       {},
       {},
       {"INIT"}},
      {"LUT2",
       VendorKind::lut,
       {{"Z", {"A", "B"}, [](uint32_t v, const CellParams& p) { return p.bit("INIT", v); }}},
       {},
       {},
       {"INIT"}},
      {"PFUMX", VendorKind::carry_or_mux, {{"Z", {"BLUT", "ALUT", "C0"}, mux}}},
      {"L6MUX21", VendorKind::carry_or_mux, {{"Z", {"D0", "D1", "SD"}, mux}}},
      {"INV",
       VendorKind::carry_or_mux,
       {{"Z", {"A"}, [](uint32_t v, const CellParams&) { return !bit_of(v, 0); }}}},
      {"CCU2C",
       VendorKind::carry_or_mux,
       {{"S0",
         {"A0", "B0", "C0", "D0", "CIN"},
         [](uint32_t v, const CellParams& p) { return ccu2c_sum(v, p, "INIT0", "INJECT1_0"); }},
        {"~c0",
         {"A0", "B0", "C0", "D0", "CIN"},
         [](uint32_t v, const CellParams& p) { return ccu2c_carry(v, p, "INIT0", "INJECT1_0"); }},
        {"S1",
         {"A1", "B1", "C1", "D1", "~c0"},
         [](uint32_t v, const CellParams& p) { return ccu2c_sum(v, p, "INIT1", "INJECT1_1"); }},
        {"COUT",
         {"A1", "B1", "C1", "D1", "~c0"},
         [](uint32_t v, const CellParams& p) { return ccu2c_carry(v, p, "INIT1", "INJECT1_1"); }}},
       {},
       {},
       {"INIT0", "INIT1"}},
      {"TRELLIS_FF",
       VendorKind::flip_flop,
       {},
       {{"CLK", "DI", "CE", "LSR", "Q", trellis_ff}},
       {},
       {},
       {"M"}},
      fd1_cell<false, -1, 0>("FD1S3AX"),
      fd1_cell<false, -1, 1>("FD1S3AY"),
      fd1_cell<false, 0, 0>("FD1S3IX"),
      fd1_cell<false, 1, 1>("FD1S3JX"),
      fd1_cell<true, -1, 0>("FD1P3AX"),
      fd1_cell<true, -1, 1>("FD1P3AY"),
      fd1_cell<true, 0, 0>("FD1P3IX"),
      fd1_cell<true, 1, 1>("FD1P3JX"),
      cannot_hold("FD1S3BX", "a flip-flop with an asynchronous set"),
      cannot_hold("FD1P3BX", "a flip-flop with an asynchronous set"),
      cannot_hold("FD1S3DX", "a flip-flop with an asynchronous reset"),
      cannot_hold("FD1P3DX", "a flip-flop with an asynchronous reset"),
      cannot_hold("TRELLIS_IO", "an I/O cell"),
      cannot_hold("TRELLIS_SLICE", "a whole slice (write the netlist before packing slices)"),
      cannot_hold("TRELLIS_RAM16X2", "a memory"),
      cannot_hold("TRELLIS_DPR16X4", "a memory"),
      cannot_hold("DPR16X4C", "a memory"),
      cannot_hold("DP16KD", "a block RAM"),
      cannot_hold("MULT18X18D", "a DSP block"),
      cannot_hold("ALU54B", "a DSP block"),
      cannot_hold("EHXPLLL", "a PLL"),
  };
  return cells;
}

} // namespace ploxen::prep

// AMD Xilinx (7 series and the families synth_xilinx shares it with), as synth_xilinx writes
// it: LUT1..LUT6 and LUT6_2, the carry chain (CARRY4, MUXCY, XORCY), the wide-function muxes
// MUXF5..MUXF9, INV, VCC, GND, the buffers a default run inserts (IBUF, OBUF, BUFG) and the
// flip-flops FDRE and FDSE with their inverted-pin parameters; the rest (latches, shift
// registers, memories, DSPs, asynchronous flip-flops) cannot be held.
#include "prep/vendor_cells.h"

namespace ploxen::prep {

namespace {

bool lut_init(uint32_t v, const CellParams& p) {
  return p.bit("INIT", v);
}

bool identity(uint32_t v, const CellParams&) {
  return bit_of(v, 0);
}

// O = S ? I1 : I0, inputs (I0, I1, S).
bool mux(uint32_t v, const CellParams&) {
  return bit_of(v, 2) ? bit_of(v, 1) : bit_of(v, 0);
}

VendorCell lut(const char* name, int width) {
  static const char* const pins[] = {"I0", "I1", "I2", "I3", "I4", "I5"};
  LutPiece piece{"O", {}, lut_init};
  for (int i = 0; i < width; ++i)
    piece.inputs[i] = pins[i];
  return {name, VendorKind::lut, {piece}, {}, {}, {"INIT"}};
}

VendorCell buffer(const char* name) {
  return {name, VendorKind::buffer, {{"O", {"I"}, identity}}};
}

VendorCell wide_mux(const char* name) {
  return {name, VendorKind::carry_or_mux, {{"O", {"I0", "I1", "S"}, mux}}};
}

// CARRY4: CO[i] = S[i] ? (the carry in) : DI[i], O[i] = S[i] ^ (the carry in), the carry into
// stage 0 being CI | CYINIT.
VendorCell carry4() {
  VendorCell cell{"CARRY4", VendorKind::carry_or_mux};
  cell.luts.push_back(
      {"~ci", {"CI", "CYINIT"}, [](uint32_t v, const CellParams&) { return (v & 3) != 0; }});
  static const char* const s[] = {"S[0]", "S[1]", "S[2]", "S[3]"};
  static const char* const di[] = {"DI[0]", "DI[1]", "DI[2]", "DI[3]"};
  static const char* const co[] = {"CO[0]", "CO[1]", "CO[2]", "CO[3]"};
  static const char* const o[] = {"O[0]", "O[1]", "O[2]", "O[3]"};
  for (int i = 0; i < 4; ++i) {
    const char* carry_in = i == 0 ? "~ci" : co[i - 1];
    cell.luts.push_back({co[i], {di[i], carry_in, s[i]}, mux});
    cell.luts.push_back({o[i], {s[i], carry_in}, [](uint32_t v, const CellParams&) {
                           return bit_of(v, 0) != bit_of(v, 1);
                         }});
  }
  return cell;
}

// FDRE/FDSE (and the falling-edge _1 forms): the reset or set acts whatever CE; INIT is the
// initial value (x: none), IS_*_INVERTED invert the clock, data and reset pins.
template <bool Set, bool Inverting> void fd(const CellParams& p, FlipFlopSetup& setup) {
  const char* reset_inverted = Set ? "IS_S_INVERTED" : "IS_R_INVERTED";
  setup.cell.rising_edge = !(Inverting || p.bit("IS_C_INVERTED", 0));
  setup.cell.has_enable = true;
  setup.cell.has_reset = true;
  setup.cell.reset_value = Set;
  setup.cell.reset_high = !p.bit(reset_inverted, 0);
  setup.cell.data_inverted = p.bit("IS_D_INVERTED", 0);
  const std::string_view init = p.value("INIT");
  setup.init = init.empty() ? (Set ? 1 : 0) : init == "1" ? 1 : init == "0" ? 0 : 3;
}

template <bool Set, bool Inverting> VendorCell fd_cell(const char* name) {
  return {name,
          VendorKind::flip_flop,
          {},
          {{"C", "D", "CE", Set ? "S" : "R", "Q", fd<Set, Inverting>}}};
}

VendorCell cannot_hold(const char* name, const char* why) {
  VendorCell cell{name, VendorKind::flip_flop};
  cell.cannot_hold = why;
  return cell;
}

} // namespace

const std::vector<VendorCell>& xilinx_cells() {
  static const std::vector<VendorCell> cells = {
      lut("LUT1", 1),
      lut("LUT2", 2),
      lut("LUT3", 3),
      lut("LUT4", 4),
      lut("LUT5", 5),
      lut("LUT6", 6),
      {"LUT6_2",
       VendorKind::lut,
       {{"O6", {"I0", "I1", "I2", "I3", "I4", "I5"}, lut_init},
        {"O5", {"I0", "I1", "I2", "I3", "I4"}, lut_init}},
       {},
       {},
       {"INIT"}},
      {"INV",
       VendorKind::carry_or_mux,
       {{"O", {"I"}, [](uint32_t v, const CellParams&) { return !bit_of(v, 0); }}}},
      {"VCC", VendorKind::constant, {{"P", {}, [](uint32_t, const CellParams&) { return true; }}}},
      {"GND", VendorKind::constant, {{"G", {}, [](uint32_t, const CellParams&) { return false; }}}},
      buffer("IBUF"),
      buffer("IBUFG"),
      buffer("OBUF"),
      buffer("BUFG"),
      carry4(),
      {"MUXCY", VendorKind::carry_or_mux, {{"O", {"DI", "CI", "S"}, mux}}},
      {"XORCY",
       VendorKind::carry_or_mux,
       {{"O",
         {"CI", "LI"},
         [](uint32_t v, const CellParams&) { return bit_of(v, 0) != bit_of(v, 1); }}}},
      wide_mux("MUXF5"),
      wide_mux("MUXF6"),
      wide_mux("MUXF7"),
      wide_mux("MUXF8"),
      wide_mux("MUXF9"),
      fd_cell<false, false>("FDRE"),
      fd_cell<true, false>("FDSE"),
      fd_cell<false, true>("FDRE_1"),
      fd_cell<true, true>("FDSE_1"),
      cannot_hold("FDCE*", "a flip-flop with an asynchronous reset"),
      cannot_hold("FDPE*", "a flip-flop with an asynchronous set"),
      cannot_hold("FDCPE*", "a flip-flop with an asynchronous set and reset"),
      cannot_hold("LDCE", "a level-sensitive latch"),
      cannot_hold("LDPE", "a level-sensitive latch"),
      cannot_hold("LDCPE", "a level-sensitive latch"),
      cannot_hold("SRL*", "a shift register in a LUT"),
      cannot_hold("RAM*", "a memory"),
      cannot_hold("ROM*", "a memory"),
      cannot_hold("DSP48*", "a DSP block"),
      cannot_hold("MULT18X18*", "a DSP block"),
      cannot_hold("IOBUF", "a tristate I/O buffer"),
      cannot_hold("OBUFT", "a tristate I/O buffer"),
      cannot_hold("BUFGCTRL", "a clock multiplexer"),
      cannot_hold("BUFHCE", "a clock buffer with an enable"),
  };
  return cells;
}

} // namespace ploxen::prep

// The netlist of one BLIF model as read, and later the flat netlist that is written: nets by
// number, LUTs with their truth tables, latches, and (before flattening) .subckt instances.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "prep/name_table.h"

namespace ploxen::prep {

enum class latch_type : uint8_t { none, re, fe, ah, al, as };

struct lut {
  uint32_t first_input = 0; // into netlist::lut_inputs
  uint32_t num_inputs = 0;  // distinct inputs, in the order first written
  uint32_t first_word = 0;  // into netlist::table_words
  net_id output = NO_NET;
  int line = 0;
  uint32_t order = 0;     // position among the netlist's LUTs, latches and instances
  bool rewritten = false; // function rewritten over fewer inputs (merged or folded)
  bool removed = false;
};

struct latch {
  net_id input = NO_NET, output = NO_NET;
  net_id control = NO_NET; // NO_NET: none written (or NIL)
  latch_type type = latch_type::none;
  uint8_t init = 3; // 0, 1, 2 (don't care) or 3 (unknown, the default)
  int line = 0;
  uint32_t order = 0;
  bool from_cell = false; // a yosys flip-flop cell
  bool removed = false;
};

struct pin_binding {
  std::string_view formal;
  net_id actual = NO_NET;
};

struct instance {
  std::string_view model;
  std::string_view name;     // from a following .cname line, else empty
  std::string_view lut_bits; // a yosys $lut cell's LUT parameter (write_blif -param)
  uint32_t first_pin = 0, num_pins = 0;
  int line = 0;
  uint32_t order = 0;
};

struct netlist {
  std::string_view model_name;
  int model_line = 0;
  bool blackbox = false;
  name_table nets;
  std::vector<net_id> inputs, outputs;
  std::vector<lut> luts;
  std::vector<net_id> lut_inputs;
  std::vector<uint64_t> table_words;
  std::vector<latch> latches;
  std::vector<instance> instances;
  std::vector<pin_binding> pins;
  uint32_t next_order = 0;

  const net_id* inputs_of(const lut& l) const { return lut_inputs.data() + l.first_input; }
  net_id* inputs_of(const lut& l) { return lut_inputs.data() + l.first_input; }
  const uint64_t* table_of(const lut& l) const { return table_words.data() + l.first_word; }
  uint64_t* table_of(const lut& l) { return table_words.data() + l.first_word; }
};

// Everything read from one file; the names of every model point into `text` or `arena`.
struct design {
  std::string file_name;
  std::string text;
  name_arena arena;
  std::vector<netlist> models;
};

// Adds a LUT with the given distinct inputs and a zeroed truth table; returns its index.
uint32_t add_lut(netlist& n, const net_id* inputs, uint32_t num_inputs, net_id output, int line);

// Adds the one-input identity LUT output = input (a buffer).
uint32_t add_buffer(netlist& n, net_id input, net_id output, int line);

} // namespace ploxen::prep

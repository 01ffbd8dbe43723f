// The netlist of one BLIF model as read, and later the flat netlist that is written: nets by
// number, LUTs with their truth tables, latches, and (before flattening) .subckt instances.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "prep/name_table.h"

namespace ploxen::prep {

enum class LatchType : uint8_t { none, re, fe, ah, al, as };

struct Lut {
  uint32_t first_input = 0; // into BlifModel::lut_inputs
  uint32_t num_inputs = 0;  // distinct inputs, in the order first written
  uint32_t first_word = 0;  // into BlifModel::table_words
  NetId output = NO_NET;
  int line = 0;
  uint32_t order = 0;      // position among the netlist's LUTs, latches and instances
  bool rewritten = false;  // function rewritten over fewer inputs (merged or folded)
  bool next_state = false; // made for a flip-flop cell's enable and reset (its latch's data)
  bool removed = false;
};

struct Latch {
  NetId input = NO_NET, output = NO_NET;
  NetId control = NO_NET; // NO_NET: none written (or NIL)
  LatchType type = LatchType::none;
  uint8_t init = 3; // 0, 1, 2 (don't care) or 3 (unknown, the default)
  int line = 0;
  uint32_t order = 0;
  std::string_view cell; // the yosys flip-flop cell it was made of, if any
  bool vendor = false;   // made of a vendor cell, whose output name no checker matches
  bool removed = false;
};

struct PinBinding {
  std::string_view formal;
  NetId actual = NO_NET;
};

// A parameter of a cell, from a .param line after its .subckt or .gate.
struct ParamBinding {
  std::string_view name, value;
};

struct Instance {
  std::string_view model;
  std::string_view name;     // from a following .cname line, else empty
  std::string_view lut_bits; // a yosys $lut cell's LUT parameter (write_blif -param)
  uint32_t first_pin = 0, num_pins = 0;
  uint32_t first_param = 0, num_params = 0; // into BlifModel::params
  int line = 0;
  uint32_t order = 0;
};

struct BlifModel {
  std::string_view model_name;
  int model_line = 0;
  bool blackbox = false;
  NameTable nets;
  std::vector<NetId> inputs, outputs;
  std::vector<Lut> luts;
  std::vector<NetId> lut_inputs;
  std::vector<uint64_t> table_words;
  std::vector<Latch> latches;
  std::vector<Instance> instances;
  std::vector<PinBinding> pins;
  std::vector<ParamBinding> params;
  uint32_t next_order = 0;

  const NetId* inputs_of(const Lut& l) const { return lut_inputs.data() + l.first_input; }
  NetId* inputs_of(const Lut& l) { return lut_inputs.data() + l.first_input; }
  const uint64_t* table_of(const Lut& l) const { return table_words.data() + l.first_word; }
  uint64_t* table_of(const Lut& l) { return table_words.data() + l.first_word; }
};

// Everything read from one file; the names of every model point into `text` or `arena`.
struct Design {
  std::string file_name;
  std::string text;
  NameArena arena;
  std::vector<BlifModel> models;
};

// Adds a LUT with the given distinct inputs and a zeroed truth table; returns its index.
uint32_t add_lut(BlifModel& n, const NetId* inputs, uint32_t num_inputs, NetId output, int line);

// Adds the one-input identity LUT output = input (a buffer).
uint32_t add_buffer(BlifModel& n, NetId input, NetId output, int line);

} // namespace ploxen::prep

// Settings and counters of one ploxen-prep run.
#pragma once

#include <cstddef>
#include <string>

namespace ploxen::prep {

struct PrepParams {
  std::string input_file;           // the general BLIF read
  std::string output_file;          // the flat netlist written
  int lut_size = 4;                 // largest LUT ploxen will be asked to read (2..7)
  std::string clock = "clk";        // the clock given to latches written without one
  std::string name_map_file;        // empty: OUTPUT.map, written only when a name was replaced
  bool any_latch_type = false;      // write fe/ah/al/as latches as re instead of rejecting them
  size_t max_flat_items = 1u << 22; // flattening stops with an error beyond this many cells
};

// What the run changed; the summary prints one line per non-zero count.
struct PrepStats {
  // as read
  size_t models = 0;
  size_t inputs_read = 0, outputs_read = 0, luts_read = 0, latches_read = 0;
  // reading
  size_t offset_covers = 0;     // OFF-set covers, written as ON-set covers
  size_t merged_input_luts = 0; // LUTs whose repeated inputs were merged
  size_t conns = 0;             // .conn lines, read as buffers
  size_t clock_lines = 0;       // names declared by .clock, read as primary inputs
  size_t annotations = 0;       // .attr/.param/.cname lines and timing directives dropped
  size_t exdc_sections = 0;
  size_t unused_models = 0;
  // hierarchy and cells
  size_t instances = 0;          // .subckt instances flattened
  size_t named_instances = 0;    // instances named by the .cname line after them
  size_t cell_names_dropped = 0; // .cname lines of cells, which become LUTs and latches
  size_t flip_flop_cells = 0;    // yosys flip-flop cells made latches
  size_t next_state_luts = 0;    // LUTs made for their enables and synchronous resets
  size_t next_state_folds = 0;   // LUTs folded into those, as the logic that drives them
  size_t lut_cells = 0;          // yosys $lut cells made LUTs
  size_t cells_without_init = 0; // yosys flip-flop cells, which carry no initial value
  size_t vendor_luts = 0;        // vendor LUT cells made LUTs
  size_t vendor_flip_flops = 0;  // vendor flip-flop cells made latches
  size_t vendor_logic = 0;       // vendor carry, mux, inverter and constant cells made LUTs
  size_t vendor_buffers = 0;     // vendor buffers made wires
  // simplification
  size_t implicit_constants = 0; // $true/$false/$undef used without a driver
  size_t constants_folded = 0;   // constant drivers folded into the LUTs they feed
  size_t constants_kept = 0;     // constant generators kept for outputs and latches
  size_t inputs_dropped = 0;     // LUT inputs the rewritten function no longer depends on
  size_t buffers_collapsed = 0;
  size_t buffers_kept = 0; // buffers between two names that must both survive
  size_t dead_luts = 0, dead_latches = 0;
  // latches
  size_t latches_clocked = 0;    // latches given the -clock net
  bool clock_added = false;      // the -clock net was added as a primary input
  size_t latch_types_forced = 0; // non-re latches written as re (-any_latch_type)
  // names
  size_t names_replaced = 0;
  std::string map_file; // where the name map went, if written
  size_t loops = 0;     // combinational loops found (warned about)
  // as written
  size_t inputs_written = 0, outputs_written = 0, luts_written = 0, latches_written = 0;
};

} // namespace ploxen::prep

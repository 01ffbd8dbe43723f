#include "prep/summary.h"

namespace ploxen::prep {

namespace {

// The flag is set but never cleared here, so one variable can go through a run of calls and ends
// true if at least one of their counts was nonzero.
void line(Console& console, size_t count, const std::string& text, bool& any) {
  if (count == 0)
    return;
  console.out << "  " << count << " " << text << "\n";
  any = true;
}

} // namespace

void print_summary(Console& console, const PrepParams& params, const PrepStats& stats) {
  console.out << "ploxen-prep: read " << params.input_file << ": " << stats.models << " model(s), "
              << stats.inputs_read << " inputs, " << stats.outputs_read << " outputs, "
              << stats.luts_read << " LUTs, " << stats.latches_read << " latches\n";
  bool any = false;
  line(console, stats.instances, "instance(s) flattened", any);
  bool shown = false; // how the flattened nets are named, no change of its own
  line(console, stats.named_instances,
       "instance(s) named by their .cname line (the start of their nets' names)", shown);
  line(console, stats.cell_names_dropped,
       ".cname line(s) of cells dropped (a LUT or latch is named by its output)", any);
  line(console, stats.flip_flop_cells, "yosys flip-flop cell(s) written as latches", any);
  bool made_up = false; // a value written for want of one, not a change
  line(console, stats.cells_without_init,
       "of them without an initial value (write_blif drops it), written as 3: see the warning",
       made_up);
  line(console, stats.next_state_luts,
       "LUT(s) added for the enables and synchronous resets of flip-flop cells", any);
  line(console, stats.next_state_folds, "LUT(s) folded into those added LUTs", any);
  line(console, stats.lut_cells, "yosys $lut cell(s) written as LUTs", any);
  line(console, stats.vendor_luts, "vendor LUT cell(s) written as LUTs", any);
  line(console, stats.vendor_flip_flops, "vendor flip-flop cell(s) written as latches", any);
  line(console, stats.vendor_logic,
       "vendor carry, mux, inverter and constant cell(s) written as LUTs", any);
  line(console, stats.vendor_buffers, "vendor buffer cell(s) written as wires", any);
  line(console, stats.conns, ".conn line(s) read as buffers", any);
  line(console, stats.clock_lines, ".clock name(s) read as primary inputs", any);
  line(console, stats.offset_covers, "OFF-set cover(s) written as ON-set covers", any);
  line(console, stats.merged_input_luts, "LUT(s) with a repeated input merged", any);
  line(console, stats.implicit_constants,
       "of $false, $true, $undef used without a driver, taken "
       "as constants",
       any);
  line(console, stats.constants_folded, "constant LUT input(s) folded into their LUTs", any);
  line(console, stats.inputs_dropped, "LUT input(s) dropped that the function ignores", any);
  line(console, stats.buffers_collapsed, "buffer(s) collapsed into one net", any);
  // What stays as it was is shown, but is no change.
  bool unchanged = false;
  line(console, stats.buffers_kept, "buffer(s) kept between two names that both stay", unchanged);
  line(console, stats.constants_kept, "constant generator(s) kept for outputs and latches",
       unchanged);
  line(console, stats.dead_luts, "LUT(s) removed that reach no output", any);
  line(console, stats.dead_latches, "latch(es) removed that reach no output", any);
  line(console, stats.latches_clocked,
       "latch(es) without a clock clocked by '" + params.clock + "'" +
           (stats.clock_added ? " (added as a primary input)" : ""),
       any);
  line(console, stats.latch_types_forced, "latch(es) of another type written as re", any);
  line(console, stats.names_replaced, "name(s) replaced (map in " + stats.map_file + ")", any);
  line(console, stats.loops, "combinational loop(s) (see the warning)", unchanged);
  if (!any)
    console.out << "  nothing to change\n";
  console.out << "ploxen-prep: wrote " << params.output_file << ": " << stats.inputs_written
              << " inputs, " << stats.outputs_written << " outputs, " << stats.luts_written
              << " LUTs, " << stats.latches_written << " latches\n";
}

} // namespace ploxen::prep

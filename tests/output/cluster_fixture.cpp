/*
 * Provides one small clustered netlist, an architecture it fits and the opening text expected for
 * it, so that tests can share them. The three belong together: a change to the pads or clocks of
 * the netlist must be made in the text as well.
 */
#include "cluster_fixture.h"

#include "support/netlist_builder.h"
#include "writer_harness.h"

namespace ploxen::test {

ClusterNetlist cluster_netlist() {
  NetlistBuilder nb(4);
  for (const char* name : {"a", "b", "c", "clk", "p"})
    nb.input(name);
  nb.output("y");
  nb.output("p");
  // Block y reads its own output, and g is both the clock of q and an input of z. The first
  // cluster thus needs two clocks, clk and g.
  nb.lut("t", {"a", "b"});
  nb.lut_and_latch("y", {"t", "c", "y"}, "clk");
  nb.lut("g", {"c", "a"});
  nb.latch("q", "b", "g");
  nb.lut("z", {"q", "g"});
  Netlist netlist = nb.build();
  // Blocks are looked up by name while the netlist is still here; it is moved out only in the
  // return.
  auto at = [&netlist](const char* name) { return block_named(netlist, name); };
  ClusterMap clusters = make_cluster_map({{at("t"), at("y"), at("g"), at("q")}, {at("z")}}, 4);
  return {std::move(netlist), nb.is_clock(), std::move(clusters)};
}

ArchitectureParams cluster_arch(bool muxes_to_cluster_output_pins) {
  return {.cluster_size = 4,
          .inputs_per_cluster = 6,
          .clocks_per_cluster = 2,
          .global_clocks = true,
          .muxes_to_cluster_output_pins = muxes_to_cluster_output_pins};
}

// Net p joins two pads directly, so it appears under an input and an output.
const char* const kGlobalsAndPads = ".global clk\n\n"
                                    ".global g\n\n"
                                    ".input a\npinlist: a \n\n"
                                    ".input b\npinlist: b \n\n"
                                    ".input c\npinlist: c \n\n"
                                    ".input clk\npinlist: clk \n\n"
                                    ".input p\npinlist: p \n\n"
                                    ".output out:y\npinlist: y \n\n"
                                    ".output out:p\npinlist: p \n\n";

} // namespace ploxen::test

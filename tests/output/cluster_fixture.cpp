#include "cluster_fixture.h"

#include "netlist_builder.h"

namespace ploxen::test {

ClusterNetlist cluster_netlist() {
  NetlistBuilder nb(4);
  for (const char* name : {"a", "b", "c", "clk", "p"})
    nb.input(name);
  nb.output("y");
  nb.output("p");
  int t = nb.lut("t", {"a", "b"});
  int y = nb.lut_and_latch("y", {"t", "c", "y"}, "clk");
  int g = nb.lut("g", {"c", "a"});
  int q = nb.latch("q", "b", "g");
  int z = nb.lut("z", {"q", "g"});
  return {nb.build(), nb.is_clock(), make_cluster_map({{t, y, g, q}, {z}}, 4)};
}

ClusterArchitecture cluster_arch(bool muxes_to_cluster_output_pins) {
  return {.cluster_size = 4,
          .inputs_per_cluster = 6,
          .clocks_per_cluster = 2,
          .lut_size = 4,
          .global_clocks = true,
          .muxes_to_cluster_output_pins = muxes_to_cluster_output_pins};
}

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

// A two-cluster netlist that exercises every kind of cluster pin.
#pragma once

#include <vector>

#include "netlist/cluster_map.h"
#include "netlist/netlist.h"
#include "output/netlist_writer.h"

namespace ploxen::test {

// K = 4, N = 4, I = 6, Q = 2. Inputs a b c clk p, outputs out:y out:p (blocks 0..6), then
//   t = f(a, b)             block 7   feeds only y, so its output stays inside;
//   y = f(t, c, y) @ clk    block 8   feeds itself and a pad;
//   g = f(c, a)             block 9   clocks q inside its own cluster and feeds z outside;
//   q = latch(b) @ g        block 10
//   z = f(q, g)             block 11  drives nothing.
// Nets: a0 b1 c2 clk3 p4 y5 t6 g7 q8 z9. Cluster 0 holds t y g q, cluster 1 holds z alone; p runs
// from an input pad straight to an output pad.
struct ClusterNetlist {
  Netlist netlist;
  ClockNets is_clock;
  ClusterMap clusters;
};

ClusterNetlist cluster_netlist();
ArchitectureParams cluster_arch(bool muxes_to_cluster_output_pins = false);

// What the file holds before the first cluster record.
extern const char* const kGlobalsAndPads;

} // namespace ploxen::test

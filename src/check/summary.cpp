/*
 * Writes the closing report of a check as text: the compared files, the architecture, the netlist
 * counts, then averages and extremes per cluster where any were measured.
 */
#include "check/summary.h"

#include "support/console.h"

namespace ploxen::check {

void print_summary(const CheckParams& p, const CheckStats& s, std::ostream& out) {
  print(out, "\nChecked %s against %s\n", p.net_file.c_str(), p.blif_file.c_str());
  print(out,
        "Architecture: -lut_size %d -cluster_size %d -inputs_per_cluster %d "
        "-clocks_per_cluster %d -global_clocks %s\n",
        p.lut_size, p.cluster_size, p.inputs_per_cluster, p.clocks_per_cluster,
        p.global_clocks ? "on" : "off");
  print(out, "Clusters: %d.  Logic blocks: %d.  Pads: %d.  Nets: %d.\n", s.clusters, s.logic_blocks,
        s.pads, s.nets);
  // With no measured cluster the averages would divide by zero, so the whole table is left out.
  if (s.clusters_measured > 0) {
    // Held as a double so that the sums divide without truncation: a sum of 7 over 2 clusters
    // prints 3.500000.
    const double clusters = s.clusters_measured;
    print(out, "\n\t\t\tAverage\t\tMin\tMax\n");
    print(out, "Used Inputs / Cluster\t%f\t%d\t%d\n", s.inputs_sum / clusters, s.inputs_min,
          s.inputs_max);
    print(out, "Used Clocks / Cluster\t%f\t%d\t%d\n", s.clocks_sum / clusters, s.clocks_min,
          s.clocks_max);
  }
  // Depends on the parameter alone, so a count of 0 is still printed when function_in is set.
  if (!p.function_in.empty())
    print(out, "Truth tables compared: %d.\n", s.luts_compared);
}

} // namespace ploxen::check

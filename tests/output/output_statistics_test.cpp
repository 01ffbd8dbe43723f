// Precision and empty denominators of the output statistics.
#include "output/output_statistics.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace ploxen::test {
namespace {

// The last two fields are independent: a marked net may span 0 clusters, and it then counts as an
// intercluster net without adding intercluster pins.
struct NetActivity {
  int num_pins;
  float density;
  int clusters_spanned;
  int is_intercluster;
};

struct WrittenNets {
  Netlist netlist;
  std::vector<int> clusters_spanned;
  InterclusterNets intercluster;
};

WrittenNets statistics_netlist(int logic_blocks, const std::vector<NetActivity>& nets) {
  WrittenNets written;
  Netlist& netlist = written.netlist;
  netlist.blocks.resize(logic_blocks);
  for (Block& b : netlist.blocks)
    b.type = LUT;
  written.intercluster = InterclusterNets(nets.size());
  for (const NetActivity& a : nets) {
    if (a.is_intercluster)
      written.intercluster.mark(netlist.num_nets());
    netlist.nets.push_back(Net{.name = "n", .num_pins = a.num_pins, .density = a.density});
    written.clusters_spanned.push_back(a.clusters_spanned);
  }
  return written;
}

std::string statistics(const WrittenNets& nets, const PinUseCounts& counts, int num_clusters) {
  std::ostringstream out, err;
  Console console{out, err};
  print_output_statistics(nets.netlist, nets.clusters_spanned, counts, nets.intercluster,
                          num_clusters, console);
  return out.str();
}

// Densities of very different size, so that every sum and average shows in its last printed
// digits whether it was kept in single or double precision. Worked out from the accumulation
// rules with a calculator, rounding to single precision exactly where they say and nowhere else.
TEST(OutputStatistics, SumsKeepTheirOwnPrecision) {
  // Pins are 2 + 3 + 3 + 1 + 3 = 12. The marked nets span 2 + 0 + 3 + 0 = 5, the intercluster
  // pins; the other 7 count as intracluster although just one net is unmarked. Intercluster
  // activity is 2 * 0.1 + 3 * 1000.5 = 3001.7, or 600.34 per pin. Power is 1.05 * (1000.5 +
  // 12345.678) for the marked nets with span 0, plus 4.15 * 0.1 and 5.7 * 1000.5 for spans 2 and
  // 3; the unmarked net adds nothing.
  WrittenNets netlist = statistics_netlist(4, {{2, 0.1f, 2, 1},
                                               {3, 1000.5f, 0, 1},
                                               {3, 1000.5f, 3, 1},
                                               {1, 0.3f, 0, 0},
                                               {3, 12345.678f, 0, 1}});
  // With 4 blocks in 2 clusters these give (4 - 1) / 2 = 1.5, 1 / 4, 7 / 4 and 3 / 7.
  PinUseCounts counts{.used_lut_inputs = 7, .locally_generated_inputs = 3, .outputs_made_local = 1};
  EXPECT_EQ(statistics(netlist, counts, 2),
            "\nAverage number of cluster outputs used outside cluster: 1.500000\n"
            "Fraction outputs made local: 0.250000\n"
            "Average number of used LUT inputs per BLE (excluding clocks): 1.750000\n"
            "Average fraction of BLE (LUT) inputs generated locally: 0.428571\n"
            "\n"
            "Total Nets:  5\n"
            "Total Pins:  12\n"
            "Total Act:   43040.531250\n"
            "Average Act: 3586.710938\n"
            "StdDev Act:  5073.454590\n"
            "\n"
            "Total Intercluster Nets:  4\n"
            "Total Intercluster Pins:  5\n"
            "Average Intercluster Act: 600.340027\n"
            "Intercluster StdDev Act:  490.093903\n"
            "\n"
            "Total Intracluster Nets:  1\n"
            "Total Intracluster Pins:  7\n"
            "Average Intracluster Act: 5719.833496\n"
            "Intracluster StdDev Act:  5747.481445\n"
            "\n"
            "Total Power:  19716.751953\n");
}

// Nothing is guarded: empty classes print what the division gives (the sign of a NaN is the
// platform's, so it is not compared).
TEST(OutputStatistics, EmptyDenominatorsPrintInfinityAndNan) {
  // One block in 0 clusters gives 1 / 0, so infinity, while no used inputs and no intercluster
  // pins give 0 / 0. The net is unmarked, so its 2 pins at 0.5 each land in the intracluster class
  // and power stays 0.
  WrittenNets netlist = statistics_netlist(1, {{2, 0.5f, 0, 0}});
  std::string out =
      std::regex_replace(statistics(netlist, PinUseCounts{}, 0), std::regex("-nan"), "nan");
  EXPECT_EQ(out, "\nAverage number of cluster outputs used outside cluster: inf\n"
                 "Fraction outputs made local: 0.000000\n"
                 "Average number of used LUT inputs per BLE (excluding clocks): 0.000000\n"
                 "Average fraction of BLE (LUT) inputs generated locally: nan\n"
                 "\n"
                 "Total Nets:  1\n"
                 "Total Pins:  2\n"
                 "Total Act:   1.000000\n"
                 "Average Act: 0.500000\n"
                 "StdDev Act:  0.000000\n"
                 "\n"
                 "Total Intercluster Nets:  0\n"
                 "Total Intercluster Pins:  0\n"
                 "Average Intercluster Act: nan\n"
                 "Intercluster StdDev Act:  nan\n"
                 "\n"
                 "Total Intracluster Nets:  1\n"
                 "Total Intracluster Pins:  2\n"
                 "Average Intracluster Act: 0.500000\n"
                 "Intracluster StdDev Act:  0.000000\n"
                 "\n"
                 "Total Power:  0.000000\n");
}

} // namespace
} // namespace ploxen::test

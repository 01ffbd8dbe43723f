#include "output/output_statistics.h"

#include <cmath>
#include <cstdint>

namespace ploxen {

namespace {

// Switching-power weights: per cluster a net spans, and per intercluster net.
constexpr double kPowerPerSpannedCluster = 1.55;
constexpr double kPowerPerInterclusterNet = 1.05;

double squared(double x) {
  return x * x;
}

struct ActivityTotals {
  int nets = 0;
  int64_t pins = 0;
  float activity = 0.0f; // single precision, as is the power
  int inter_nets = 0;
  int64_t inter_pins = 0;
  double inter_activity = 0.0;
  int intra_nets = 0;
  int64_t intra_pins = 0;
  double intra_activity = 0.0;
  float power = 0.0f;
};

struct ActivityAverages {
  float all;
  float inter;
  float intra;
};

void print_pin_use(const Netlist& netlist, const PinUseCounts& counts, int num_clusters,
                   Console& console) {
  const double blocks = netlist.num_logic_blocks();
  const double made_local = static_cast<double>(counts.outputs_made_local);
  const double used_inputs = static_cast<double>(counts.used_lut_inputs);
  print(console.out, "\nAverage number of cluster outputs used outside cluster: %f\n",
        (blocks - made_local) / num_clusters);
  print(console.out, "Fraction outputs made local: %f\n", made_local / blocks);
  print(console.out, "Average number of used LUT inputs per BLE (excluding clocks): %f\n",
        used_inputs / blocks);
  print(console.out, "Average fraction of BLE (LUT) inputs generated locally: %f\n",
        static_cast<double>(counts.locally_generated_inputs) / used_inputs);
}

// An intercluster net counts one pin per cluster it spans; its other pins are intracluster.
ActivityTotals sum_activity(const Netlist& netlist, const InterclusterNets& intercluster) {
  ActivityTotals t;
  for (int i = 0; i < netlist.num_nets(); ++i) {
    const Net& net = netlist.nets[i];
    const double n = net.num_pins;
    const double d = net.density;
    ++t.nets;
    t.pins += net.num_pins;
    t.activity = static_cast<float>(t.activity + n * d);
    if (intercluster[i]) {
      const double s = net.clusters_spanned;
      ++t.inter_nets;
      t.inter_pins += net.clusters_spanned;
      t.inter_activity += s * d;
      t.intra_pins += net.num_pins - net.clusters_spanned;
      t.intra_activity += (n - s) * d;
      t.power = static_cast<float>(t.power +
                                   d * (kPowerPerSpannedCluster * s + kPowerPerInterclusterNet));
    } else {
      ++t.intra_nets;
      t.intra_pins += net.num_pins;
      t.intra_activity += n * d;
    }
  }
  return t;
}

ActivityAverages average_activity(const ActivityTotals& t) {
  return {static_cast<float>(t.activity / static_cast<double>(t.pins)),
          static_cast<float>(t.inter_activity / static_cast<double>(t.inter_pins)),
          static_cast<float>(t.intra_activity / static_cast<double>(t.intra_pins))};
}

// Pin-weighted standard deviations around the rounded averages.
ActivityAverages activity_deviation(const Netlist& netlist, const InterclusterNets& intercluster,
                                    const ActivityTotals& t, const ActivityAverages& average) {
  double all = 0.0;
  double inter = 0.0;
  float intra = 0.0f; // accumulated in single precision, unlike the other two
  for (int i = 0; i < netlist.num_nets(); ++i) {
    const Net& net = netlist.nets[i];
    const double n = net.num_pins;
    const double d = net.density;
    all += n * squared(average.all - d);
    const double intra_weight = intercluster[i] ? n - net.clusters_spanned : n;
    if (intercluster[i])
      inter += net.clusters_spanned * squared(average.inter - d);
    intra = static_cast<float>(intra + intra_weight * squared(average.intra - d));
  }
  return {static_cast<float>(std::sqrt(all / static_cast<double>(t.pins))),
          static_cast<float>(std::sqrt(inter / static_cast<double>(t.inter_pins))),
          static_cast<float>(std::sqrt(intra / static_cast<double>(t.intra_pins)))};
}

void print_activity(const ActivityTotals& t, const ActivityAverages& average,
                    const ActivityAverages& deviation, Console& console) {
  std::ostream& out = console.out;
  print(out, "\n");
  print(out, "Total Nets:  %d\n", t.nets);
  print(out, "Total Pins:  %lld\n", static_cast<long long>(t.pins));
  print(out, "Total Act:   %f\n", t.activity);
  print(out, "Average Act: %f\n", average.all);
  print(out, "StdDev Act:  %f\n", deviation.all);
  print(out, "\n");
  print(out, "Total Intercluster Nets:  %d\n", t.inter_nets);
  print(out, "Total Intercluster Pins:  %lld\n", static_cast<long long>(t.inter_pins));
  print(out, "Average Intercluster Act: %f\n", average.inter);
  print(out, "Intercluster StdDev Act:  %f\n", deviation.inter);
  print(out, "\n");
  print(out, "Total Intracluster Nets:  %d\n", t.intra_nets);
  print(out, "Total Intracluster Pins:  %lld\n", static_cast<long long>(t.intra_pins));
  print(out, "Average Intracluster Act: %f\n", average.intra);
  print(out, "Intracluster StdDev Act:  %f\n", deviation.intra);
  print(out, "\n");
  print(out, "Total Power:  %f\n", t.power);
}

} // namespace

void print_output_statistics(const Netlist& netlist, const PinUseCounts& counts,
                             const InterclusterNets& intercluster, int num_clusters,
                             Console& console) {
  print_pin_use(netlist, counts, num_clusters, console);
  const ActivityTotals totals = sum_activity(netlist, intercluster);
  const ActivityAverages average = average_activity(totals);
  print_activity(totals, average, activity_deviation(netlist, intercluster, totals, average),
                 console);
}

} // namespace ploxen

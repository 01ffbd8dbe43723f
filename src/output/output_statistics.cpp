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

// Sums of the first pass. Activity is density times pin count. A net is counted in just one of
// inter_nets and intra_nets, but its pins may be split, so that inter_pins + intra_pins equals
// pins.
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

// One value for all pins and one for each side of the split; it carries the averages first and the
// deviations later.
struct ActivityAverages {
  float all;
  float inter;
  float intra;
};

void pin_use(const Netlist& netlist, const PinUseCounts& counts, int num_clusters,
             OutputStatistics& stats) {
  // The divisions are done in double, so a zero count gives NaN or infinity instead of an integer
  // trap. With 100 blocks, 30 outputs made local and 10 clusters, 7 outputs per cluster are used
  // outside and the local fraction is 0.3.
  const double blocks = netlist.num_logic_blocks();
  const double made_local = static_cast<double>(counts.outputs_made_local);
  const double used_inputs = static_cast<double>(counts.used_lut_inputs);
  stats.outputs_used_outside_cluster = (blocks - made_local) / num_clusters;
  stats.fraction_outputs_made_local = made_local / blocks;
  stats.used_inputs_per_ble = used_inputs / blocks;
  stats.local_input_fraction = static_cast<double>(counts.locally_generated_inputs) / used_inputs;
}

void print_pin_use(const OutputStatistics& stats, Console& console) {
  print(console.out, "\nAverage number of cluster outputs used outside cluster: %f\n",
        stats.outputs_used_outside_cluster);
  print(console.out, "Fraction outputs made local: %f\n", stats.fraction_outputs_made_local);
  print(console.out, "Average number of used LUT inputs per BLE (excluding clocks): %f\n",
        stats.used_inputs_per_ble);
  print(console.out, "Average fraction of BLE (LUT) inputs generated locally: %f\n",
        stats.local_input_fraction);
}

// An intercluster net counts one pin per cluster it spans; its other pins are intracluster.
ActivityTotals sum_activity(const Netlist& netlist, std::span<const int> clusters_spanned,
                            const InterclusterNets& intercluster) {
  ActivityTotals t;
  for (int i = 0; i < netlist.num_nets(); ++i) {
    const Net& net = netlist.nets[i];
    const double n = net.num_pins;
    const double d = net.density;
    ++t.nets;
    t.pins += net.num_pins;
    t.activity = static_cast<float>(t.activity + n * d);
    if (intercluster[i]) {
      const int spanned = clusters_spanned[static_cast<size_t>(i)];
      const double s = spanned;
      ++t.inter_nets;
      t.inter_pins += spanned;
      t.inter_activity += s * d;
      t.intra_pins += net.num_pins - spanned;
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
  // Without intercluster nets the second quotient is 0/0, and the NaN is passed on to the output.
  return {static_cast<float>(t.activity / static_cast<double>(t.pins)),
          static_cast<float>(t.inter_activity / static_cast<double>(t.inter_pins)),
          static_cast<float>(t.intra_activity / static_cast<double>(t.intra_pins))};
}

// Pin-weighted standard deviations around the rounded averages.
ActivityAverages activity_deviation(const Netlist& netlist, std::span<const int> clusters_spanned,
                                    const InterclusterNets& intercluster, const ActivityTotals& t,
                                    const ActivityAverages& average) {
  double all = 0.0;
  double inter = 0.0;
  float intra = 0.0f; // accumulated in single precision, unlike the other two
  for (int i = 0; i < netlist.num_nets(); ++i) {
    const Net& net = netlist.nets[i];
    const double n = net.num_pins;
    const double d = net.density;
    all += n * squared(average.all - d);
    const int spanned = intercluster[i] ? clusters_spanned[static_cast<size_t>(i)] : 0;
    const double intra_weight = intercluster[i] ? n - spanned : n;
    if (intercluster[i])
      inter += spanned * squared(average.inter - d);
    intra = static_cast<float>(intra + intra_weight * squared(average.intra - d));
  }
  return {static_cast<float>(std::sqrt(all / static_cast<double>(t.pins))),
          static_cast<float>(std::sqrt(inter / static_cast<double>(t.inter_pins))),
          static_cast<float>(std::sqrt(intra / static_cast<double>(t.intra_pins)))};
}

void store_activity(const ActivityTotals& t, const ActivityAverages& average,
                    const ActivityAverages& deviation, OutputStatistics& stats) {
  stats.nets = t.nets;
  stats.pins = t.pins;
  stats.total_activity = t.activity;
  stats.average_activity = average.all;
  stats.stddev_activity = deviation.all;
  stats.intercluster_nets = t.inter_nets;
  stats.intercluster_pins = t.inter_pins;
  stats.intercluster_average_activity = average.inter;
  stats.intercluster_stddev_activity = deviation.inter;
  stats.intracluster_nets = t.intra_nets;
  stats.intracluster_pins = t.intra_pins;
  stats.intracluster_average_activity = average.intra;
  stats.intracluster_stddev_activity = deviation.intra;
  stats.power = t.power;
}

void print_activity(const OutputStatistics& s, Console& console) {
  std::ostream& out = console.out;
  print(out, "\n");
  print(out, "Total Nets:  %d\n", s.nets);
  // The type behind int64_t differs between platforms, so the cast makes the argument match %lld.
  print(out, "Total Pins:  %lld\n", static_cast<long long>(s.pins));
  print(out, "Total Act:   %f\n", s.total_activity);
  print(out, "Average Act: %f\n", s.average_activity);
  print(out, "StdDev Act:  %f\n", s.stddev_activity);
  print(out, "\n");
  print(out, "Total Intercluster Nets:  %d\n", s.intercluster_nets);
  print(out, "Total Intercluster Pins:  %lld\n", static_cast<long long>(s.intercluster_pins));
  print(out, "Average Intercluster Act: %f\n", s.intercluster_average_activity);
  print(out, "Intercluster StdDev Act:  %f\n", s.intercluster_stddev_activity);
  print(out, "\n");
  print(out, "Total Intracluster Nets:  %d\n", s.intracluster_nets);
  print(out, "Total Intracluster Pins:  %lld\n", static_cast<long long>(s.intracluster_pins));
  print(out, "Average Intracluster Act: %f\n", s.intracluster_average_activity);
  print(out, "Intracluster StdDev Act:  %f\n", s.intracluster_stddev_activity);
  print(out, "\n");
  print(out, "Total Power:  %f\n", s.power);
}

} // namespace

OutputStatistics print_output_statistics(const Netlist& netlist,
                                         std::span<const int> clusters_spanned,
                                         const PinUseCounts& counts,
                                         const InterclusterNets& intercluster, int num_clusters,
                                         Console& console) {
  OutputStatistics stats;
  pin_use(netlist, counts, num_clusters, stats);
  print_pin_use(stats, console);
  const ActivityTotals totals = sum_activity(netlist, clusters_spanned, intercluster);
  const ActivityAverages average = average_activity(totals);
  store_activity(totals, average,
                 activity_deviation(netlist, clusters_spanned, intercluster, totals, average),
                 stats);
  print_activity(stats, console);
  return stats;
}

} // namespace ploxen

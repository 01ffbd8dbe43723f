#include "check/architecture_checks.h"

#include <algorithm>
#include <unordered_set>

namespace ploxen::check {

// A pin number as the writer prints it: decimal digits only. -1 for anything else.
int pin_number(std::string_view field) {
  // Nine digits at most keep the value at or below 999999999, so the int arithmetic below cannot
  // overflow. Leading zeros are accepted: "007" gives 7.
  if (field.empty() || field.size() > 9)
    return -1;
  int value = 0;
  for (char ch : field) {
    if (ch < '0' || ch > '9')
      return -1;
    value = value * 10 + (ch - '0');
  }
  return value;
}

namespace {

// The n of "ble_<n>", or -1.
int ble_number(std::string_view field) {
  constexpr std::string_view prefix = "ble_";
  // A bare "ble_" passes this test but leaves an empty number, which pin_number turns into -1.
  if (field.substr(0, prefix.size()) != prefix)
    return -1;
  return pin_number(field.substr(prefix.size()));
}

// Holds the scratch state for one pass over the file. Use an instance once: run() moves the
// collected connections out.
class ClusterChecker {
public:
  ClusterChecker(const CheckContext& context, FileBinding& binding, CheckStats& stats)
      : c_(context), design_(context.design), file_(context.file), binding_(binding), stats_(stats),
        k_(context.params.lut_size) {
    conn_.per_subblock = k_ + 1;
    // Everything starts as unresolved, so records and subblocks that are skipped later still read
    // as unknown rather than as open.
    conn_.pin_net.assign(file_.tokens.size(), kUnresolved);
    conn_.subblock_nets.assign(file_.subblocks.size() * conn_.per_subblock, kUnresolved);
    conn_.usable.assign(file_.clusters.size(), 0);
    conn_.layouts.resize(file_.clusters.size());
    pin_of_net_.assign(design_.nets.size(), -1);
    pin_used_.reserve(c_.params.inputs_per_cluster + c_.params.cluster_size +
                      c_.params.clocks_per_cluster);
  }

  Connections run() {
    for (int c = 0; c < static_cast<int>(file_.clusters.size()); ++c)
      check_cluster(c);
    return std::move(conn_);
  }

private:
  void report(int c, std::string_view block, std::string_view net, const std::string& what) {
    const NetCluster& cluster = file_.clusters[c];
    c_.violations.report({c, cluster.name, block, net}, what);
  }

  // Chooses the layout a record is measured against. With K = 4, a single-block record always gets
  // 4 inputs, 1 output and 1 clock, 6 pins in all, even if the parameters describe larger
  // clusters.
  ClusterLayout layout_of(int c) {
    const CheckParams& p = c_.params;
    if (!binding_.single_block_form[c])
      return {p.inputs_per_cluster, p.cluster_size, p.clocks_per_cluster};
    if (!single_block_noted_ &&
        (p.cluster_size != 1 || p.inputs_per_cluster != k_ || p.clocks_per_cluster != 1)) {
      // The mismatch concerns the whole file, so only the first such record reports it.
      single_block_noted_ = true;
      report(c, {}, {},
             "a record written without clustering (one block, " + std::to_string(k_) +
                 " input pins, 1 clock pin), but the architecture has -cluster_size " +
                 std::to_string(p.cluster_size) + " -inputs_per_cluster " +
                 std::to_string(p.inputs_per_cluster) + " -clocks_per_cluster " +
                 std::to_string(p.clocks_per_cluster) +
                 " (such records are checked against "
                 "their own layout)");
    }
    return {k_, 1, 1};
  }

  // Returns false when reading the record by this layout could index outside its pins. An empty
  // cluster is reported but stays usable, so its pins are still checked.
  bool fits_layout(int c, const ClusterLayout& layout) {
    const NetCluster& cluster = file_.clusters[c];
    bool usable = true;
    if (cluster.num_pins != layout.pins()) {
      report(c, {}, {},
             "line " + std::to_string(cluster.pin_line) + ": the pin list has " +
                 std::to_string(cluster.num_pins) + " entries, expected " +
                 std::to_string(layout.pins()) + " = " + std::to_string(layout.inputs) +
                 " input + " + std::to_string(layout.outputs) + " output + " +
                 std::to_string(layout.clocks) + " clock pins");
      usable = false;
    }
    if (cluster.num_subblocks == 0)
      report(c, {}, {}, "the cluster holds no block");
    if (cluster.num_subblocks > layout.outputs) {
      report(c, {}, {},
             "the cluster holds " + std::to_string(cluster.num_subblocks) + " blocks, more than " +
                 std::to_string(layout.outputs));
      usable = false;
    }
    return usable;
  }

  // Stores the net of one pin: kNoNet for "open", kUnresolved for a name the index does not know.
  // An unknown name is reported at its first pin only, even if it recurs in other clusters.
  int resolve_pin(int c, int p) {
    const NetCluster& cluster = file_.clusters[c];
    std::string_view name = file_.pin(cluster, p);
    int net = name == "open" ? kNoNet : c_.index.net(name);
    // Testing the name again keeps an open pin from being reported, even if kNoNet and kNotFound
    // share a value.
    if (net == kNotFound && name != "open") {
      net = kUnresolved;
      if (unknown_reported_.insert(name).second)
        report(c, {}, name,
               "pin " + std::to_string(p) + " carries a net that is not in the netlist");
    }
    conn_.pin_net[cluster.first_pin + p] = net;
    return net;
  }

  // Input or clock pins: the distinct nets they carry; a net on two of them is reported unless
  // the record is a single-block one (whose inputs follow the LUT's, repeats included).
  int count_pin_group(int c, int first, int end, bool repeats_allowed, const char* kind) {
    // Pins carrying a, b, a, open count as 2. The marks left in pin_of_net_ must be cleared
    // through touched_ before the next group is counted.
    const NetCluster& cluster = file_.clusters[c];
    int distinct = 0;
    for (int p = first; p < end; ++p) {
      int net = conn_.pin_net[cluster.first_pin + p];
      if (net == kNoNet)
        continue;
      if (net == kUnresolved) {
        // Unresolved pins cannot be compared with each other, so each one counts as a separate
        // net.
        ++distinct;
        continue;
      }
      // The entry keeps the first pin of the net, so a third occurrence is again reported against
      // the first.
      if (pin_of_net_[net] >= 0) {
        if (!repeats_allowed)
          report(c, {}, design_.nets[net].name,
                 std::string("the net is on ") + kind + " pins " +
                     std::to_string(pin_of_net_[net]) + " and " + std::to_string(p));
        continue;
      }
      pin_of_net_[net] = p;
      touched_.push_back(net);
      ++distinct;
    }
    return distinct;
  }

  // Output pin k belongs to the cluster's k-th block: with 10 inputs, block 2 owns pin 12. Only a
  // pin carrying the net its block really drives marks that net as exported.
  void check_output_pins(int c, const ClusterLayout& layout) {
    const NetCluster& cluster = file_.clusters[c];
    for (int k = 0; k < layout.outputs; ++k) {
      const int p = layout.inputs + k;
      const int net = conn_.pin_net[cluster.first_pin + p];
      if (net == kNoNet || net == kUnresolved)
        continue;
      const std::string_view name = file_.pin(cluster, p);
      if (k >= cluster.num_subblocks) {
        report(c, {}, name,
               "output pin " + std::to_string(p) + " belongs to no block but carries the net");
        continue;
      }
      const int block = binding_.subblock_block[cluster.first_subblock + k];
      // Without a design block there is no expected net to compare with.
      if (block == kNotFound)
        continue;
      if (design_.blocks[block].output != net)
        report(c, design_.blocks[block].name, name,
               "output pin " + std::to_string(p) + " carries the net, but the block drives " +
                   quoted(design_.nets[design_.blocks[block].output].name));
      else
        binding_.exported[net] = 1;
    }
  }

  // Finds the net a LUT input field refers to. Failures return kUnresolved, which keeps them
  // distinct from an input that is legitimately open.
  int input_field(int c, const ClusterLayout& layout, int s, int i, std::string_view field) {
    const NetCluster& cluster = file_.clusters[c];
    const std::string_view block = file_.subblocks[s].name;
    const std::string what = "input " + std::to_string(i) + " (" + std::string(field) + ")";
    if (field == "open")
      return kNoNet;
    if (int j = ble_number(field); j >= 0) {
      if (j >= cluster.num_subblocks) {
        report(c, block, {}, what + " names no block of the cluster");
        return kUnresolved;
      }
      // Feedback takes the net from the design block itself, not from its output pin, so it
      // resolves even when that pin is open.
      int source = binding_.subblock_block[cluster.first_subblock + j];
      return source == kNotFound ? kUnresolved : design_.blocks[source].output;
    }
    int p = pin_number(field);
    if (p < 0) {
      report(c, block, {}, what + " is neither open, ble_<n> nor a pin number");
      return kUnresolved;
    }
    if (p >= layout.inputs) {
      report(c, block, {}, what + " refers to a pin that is not an input pin");
      return kUnresolved;
    }
    // Marked before the net is examined, so a pin whose net is unknown still counts as used.
    pin_used_[p] = 1;
    int net = conn_.pin_net[cluster.first_pin + p];
    if (net == kNoNet) {
      report(c, block, {}, what + " refers to an input pin that carries no net");
      return kUnresolved;
    }
    return net;
  }

  // A block names its own output pin, or says "open" when that pin carries no net. An unresolved
  // pin counts as carrying one.
  void output_field(int c, const ClusterLayout& layout, int s, int k, std::string_view field) {
    const NetCluster& cluster = file_.clusters[c];
    const int own = layout.inputs + k;
    if (pin_number(field) == own)
      return;
    const std::string_view block = file_.subblocks[s].name;
    if (field != "open") {
      report(c, block, {},
             "output field " + std::string(field) + ", expected its own output pin " +
                 std::to_string(own));
    } else if (conn_.pin_net[cluster.first_pin + own] != kNoNet) {
      report(c, block, {},
             "output field open, but its output pin " + std::to_string(own) + " carries a net");
    }
  }

  int clock_field(int c, const ClusterLayout& layout, int s, std::string_view field) {
    const NetCluster& cluster = file_.clusters[c];
    const std::string_view block = file_.subblocks[s].name;
    if (field == "open")
      return kNoNet;
    int p = pin_number(field);
    const int first_clock = layout.inputs + layout.outputs;
    // pin_number gives -1 for text that is no number, which falls below first_clock and is
    // rejected here as well.
    if (p < first_clock || p >= layout.pins()) {
      report(c, block, {}, "clock field " + std::string(field) + " is not a clock pin");
      return kUnresolved;
    }
    pin_used_[p] = 1;
    int net = conn_.pin_net[cluster.first_pin + p];
    if (net == kNoNet) {
      report(c, block, {}, "clock field " + std::string(field) + " refers to a pin without net");
      return kUnresolved;
    }
    return net;
  }

  // Fields are K inputs, the output, then the clock, so K = 4 needs 6. Only inputs and clock are
  // stored, as the output is known from the block.
  void resolve_subblocks(int c, const ClusterLayout& layout) {
    const NetCluster& cluster = file_.clusters[c];
    for (int k = 0; k < cluster.num_subblocks; ++k) {
      const int s = cluster.first_subblock + k;
      const NetSubblock& sub = file_.subblocks[s];
      if (sub.num_fields != k_ + 2) {
        report(c, sub.name, {},
               "line " + std::to_string(sub.line) + ": " + std::to_string(sub.num_fields) +
                   " fields, expected " + std::to_string(k_ + 2) + " (" + std::to_string(k_) +
                   " inputs, output, clock)");
        // The subblock's stored nets stay kUnresolved.
        continue;
      }
      // Each subblock owns K + 1 slots: with K = 4, subblock 3 fills 15..18 with inputs and 19
      // with its clock.
      int* nets = &conn_.subblock_nets[static_cast<size_t>(s) * conn_.per_subblock];
      for (int i = 0; i < k_; ++i)
        nets[i] = input_field(c, layout, s, i, file_.field(sub, i));
      output_field(c, layout, s, k, file_.field(sub, k_));
      nets[k_] = clock_field(c, layout, s, file_.field(sub, k_ + 1));
    }
  }

  // Relies on pin_used_ as resolve_subblocks left it, so it must run after all fields of the
  // cluster are read.
  void report_unused_pins(int c, const ClusterLayout& layout) {
    const NetCluster& cluster = file_.clusters[c];
    for (int p = 0; p < layout.pins(); ++p) {
      // Jumps over the output pins, which check_output_pins judges: with 10 inputs and 4 outputs,
      // p goes from 10 to 14. The jump may pass the last pin, hence the bound test that follows.
      if (p == layout.inputs)
        p += layout.outputs;
      if (p >= layout.pins() || pin_used_[p] || conn_.pin_net[cluster.first_pin + p] == kNoNet)
        continue;
      report(c, {}, file_.pin(cluster, p),
             std::string(p < layout.inputs ? "input" : "clock") + " pin " + std::to_string(p) +
                 " carries the net, but no block of the cluster uses that pin");
    }
  }

  void count(int inputs, int clocks) {
    // The first measured cluster sets both minimum and maximum, so the initial values in stats_ do
    // not matter.
    const bool first = stats_.clusters_measured++ == 0;
    stats_.inputs_sum += inputs;
    stats_.clocks_sum += clocks;
    stats_.inputs_min = first ? inputs : std::min(stats_.inputs_min, inputs);
    stats_.inputs_max = first ? inputs : std::max(stats_.inputs_max, inputs);
    stats_.clocks_min = first ? clocks : std::min(stats_.clocks_min, clocks);
    stats_.clocks_max = first ? clocks : std::max(stats_.clocks_max, clocks);
    add_to_histogram(stats_.inputs_histogram, inputs);
    add_to_histogram(stats_.clocks_histogram, clocks);
  }

  static void add_to_histogram(std::vector<int>& histogram, int value) {
    if (value < 0)
      return;
    // The value is the index, so a first value of 5 grows the histogram to 6 entries.
    if (histogram.size() <= static_cast<size_t>(value))
      histogram.resize(static_cast<size_t>(value) + 1, 0);
    ++histogram[value];
  }

  // The order matters: pins before fields, fields before unused pins. Clusters that do not fit
  // return early and stay out of the statistics.
  void check_cluster(int c) {
    const ClusterLayout layout = layout_of(c);
    conn_.layouts[c] = layout;
    if (!fits_layout(c, layout))
      return;
    conn_.usable[c] = 1;
    for (int p = 0; p < layout.pins(); ++p)
      resolve_pin(c, p);
    const bool single = binding_.single_block_form[c];
    const int inputs = count_pin_group(c, 0, layout.inputs, single, "input");
    // Resets only the entries this cluster set, which avoids a sweep over all design nets.
    // Clearing between the groups also lets one net sit on an input and a clock pin without a
    // report.
    for (int net : touched_)
      pin_of_net_[net] = -1;
    touched_.clear();
    const int first_clock = layout.inputs + layout.outputs;
    const int clocks = count_pin_group(c, first_clock, layout.pins(), single, "clock");
    for (int net : touched_)
      pin_of_net_[net] = -1;
    touched_.clear();
    check_output_pins(c, layout);
    // Sized by this record's own layout, which can differ from the previous cluster's.
    pin_used_.assign(layout.pins(), 0);
    resolve_subblocks(c, layout);
    report_unused_pins(c, layout);
    count(inputs, clocks);
  }

  const CheckContext& c_;
  const PackedDesign& design_;
  const NetFile& file_;
  FileBinding& binding_;
  CheckStats& stats_;
  const int k_;
  Connections conn_;
  std::vector<int> pin_of_net_; // scratch, -1 outside the cluster being checked
  std::vector<int> touched_;
  std::vector<char> pin_used_;
  std::unordered_set<std::string_view> unknown_reported_;
  bool single_block_noted_ = false;
};

} // namespace

Connections check_clusters(const CheckContext& context, FileBinding& binding, CheckStats& stats) {
  return ClusterChecker(context, binding, stats).run();
}

} // namespace ploxen::check

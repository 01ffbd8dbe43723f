/*
 * Compares the nets that the clusters' pins actually reach with those the design expects, and
 * reports each difference as a violation. For each usable cluster, run first checks the pins of
 * its blocks and then the nets that enter through its input and clock pins; the output pads come
 * last. The last two share check_routed, which looks for nets that are used but not exported by
 * their driver. The reported_ flags are shared across all clusters and pads, so such a net is
 * reported once, at the first place found.
 */
#include "check/connectivity_checks.h"

namespace ploxen::check {

namespace {

class ConnectivityChecker {
public:
  ConnectivityChecker(const CheckContext& context, const FileBinding& binding,
                      const Connections& connections)
      : c_(context), design_(context.design), file_(context.file), binding_(binding),
        conn_(connections), reported_(design_.nets.size(), 0) {}

  void run() {
    for (int c = 0; c < static_cast<int>(file_.clusters.size()); ++c) {
      if (!conn_.usable[c])
        continue;
      check_block_pins(c);
      check_routed_pins(c);
    }
    check_output_pads();
  }

private:
  // kNoNet is the only negative value handled here, so callers must filter out kUnresolved before
  // asking for the text.
  std::string net_text(int net) const {
    return net == kNoNet ? std::string("open") : "net " + quoted(design_.nets[net].name);
  }

  // Each pin of each block reaches the net the design gives it.
  void check_block_pins(int c) {
    const NetCluster& cluster = file_.clusters[c];
    const int k_size = c_.params.lut_size;
    for (int k = 0; k < cluster.num_subblocks; ++k) {
      const int s = cluster.first_subblock + k;
      const int block = binding_.subblock_block[s];
      if (block == kNotFound)
        continue;
      const DesignBlock& b = design_.blocks[block];
      const Place place{c, cluster.name, b.name, {}};
      for (int i = 0; i < k_size; ++i) {
        // Inputs are compared by position, not as a set: two different nets swapped between inputs
        // 0 and 1 give two violations. An unresolved pin is skipped, while an open one is compared
        // like any other.
        const int got = conn_.input(s, i);
        if (got != kUnresolved && got != b.inputs[i])
          c_.violations.report(place, "input " + std::to_string(i) + " is connected to " +
                                          net_text(got) + ", expected " + net_text(b.inputs[i]));
      }
      const int clock = conn_.clock(s);
      if (clock != kUnresolved && clock != b.clock)
        c_.violations.report(place, "the clock is connected to " + net_text(clock) + ", expected " +
                                        net_text(b.clock));
    }
  }

  // Why a net that reaches a pin from outside is not driven there.
  std::string missing_driver(int net) const {
    // Tells three cases apart: the driver is an input pad, a logic block placed in no cluster, or
    // a block in a cluster that does not export the net. The order matters, since the cluster
    // lookup needs a valid subblock index.
    const int driver = design_.nets[net].driver;
    const DesignBlock& d = design_.blocks[driver];
    if (d.kind == BlockKind::InputPad)
      return "its input pad " + quoted(d.name) + " is missing or does not carry it";
    const int s = binding_.subblock_of_block[driver];
    if (s < 0)
      return "its driver " + quoted(d.name) + " is in no cluster";
    const int c = binding_.subblock_cluster[s];
    return "its driver " + quoted(d.name) + " in cluster " + std::to_string(c) + " (" +
           std::string(file_.clusters[c].name) + ") does not put it on its output pin";
  }

  // A driver in a cluster whose record could not be read has been reported already.
  bool driver_unreadable(int net) const {
    // A negative s means that the driver is in no cluster; that is not unreadable, and
    // missing_driver has its own text for it.
    const int s = binding_.subblock_of_block[design_.nets[net].driver];
    return is_logic(design_.blocks[design_.nets[net].driver].kind) && s >= 0 &&
           !conn_.usable[binding_.subblock_cluster[s]];
  }

  void check_routed(int net, const Place& place, const std::string& where) {
    // The test for a negative net must come first, because the others use net as an index.
    if (net < 0 || binding_.exported[net] || reported_[net] || driver_unreadable(net))
      return;
    reported_[net] = 1;
    c_.violations.report(place, "the net reaches " + where +
                                    " but is driven by no pin: " + missing_driver(net));
  }

  // Nets on input and clock pins come from outside the cluster: their driver must export them.
  void check_routed_pins(int c) {
    const NetCluster& cluster = file_.clusters[c];
    const ClusterLayout& layout = conn_.layouts[c];
    const int inputs_end = layout.inputs;
    const int outputs_end = layout.inputs + layout.outputs;
    // Pins are laid out as inputs, outputs, clocks, and the loop jumps over the outputs. With 4
    // inputs, 1 output and 1 clock it visits 0 to 3, then goes from 4 to 5, the clock. Without a
    // clock pin the jump lands on num_pins, hence the second test before pin_net is read.
    for (int p = 0; p < cluster.num_pins; ++p) {
      if (p == inputs_end)
        p = outputs_end;
      if (p >= cluster.num_pins)
        break;
      const int net = conn_.pin_net[cluster.first_pin + p];
      if (net >= 0)
        check_routed(net, {c, cluster.name, {}, design_.nets[net].name},
                     "pin " + std::to_string(p));
    }
  }

  void check_output_pads() {
    for (size_t p = 0; p < file_.pads.size(); ++p) {
      const int block = binding_.pad_block[p];
      if (file_.pads[p].is_input || block == kNotFound)
        continue;
      // For an output pad, `output` is the net it carries out of the design. A pad whose record
      // names another net is passed over here.
      const int net = design_.blocks[block].output;
      if (file_.pads[p].net == design_.nets[net].name)
        check_routed(net, {-1, {}, file_.pads[p].name, design_.nets[net].name}, "the output pad");
    }
  }

  const CheckContext& c_;
  const PackedDesign& design_;
  const NetFile& file_;
  const FileBinding& binding_;
  const Connections& conn_;
  std::vector<char> reported_;
};

} // namespace

void check_connectivity(const CheckContext& context, const FileBinding& binding,
                        const Connections& connections) {
  ConnectivityChecker(context, binding, connections).run();
}

} // namespace ploxen::check

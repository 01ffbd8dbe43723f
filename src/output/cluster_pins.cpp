/*
 * Maps the nets of one cluster to its pins, in both directions, and counts how many LUT pins of
 * the cluster each net has. Outputs are placed first, so that the input pass can tell a net made
 * inside the cluster by its pin number; clocks follow, and then outputs that nothing outside needs
 * are taken off. What is left on a pin marks its net as running between clusters. The maps are
 * shared from one cluster to the next: they must arrive empty (-1, counts 0), which
 * reset_cluster_pins restores from the same members.
 */
#include "output/cluster_pins.h"

#include <algorithm>

namespace ploxen {

namespace {

void assign_output_pins(const Netlist& netlist, int cluster, std::span<const int> members,
                        const ClusterPinLayout& layout, ClusterPins& pins, Console& console) {
  // The position in members fixes the pin: member k gets output pin k, even when an earlier member
  // has no output net.
  for (size_t k = 0; k < members.size(); ++k) {
    const int out = netlist.blocks[members[k]].nets[0];
    const int pin = layout.output_pin(static_cast<int>(k));
    // A BLE without an output net leaves its pin empty; its subblock line reports the fault.
    if (out == OPEN)
      continue;
    // No inputs have been placed yet, so a pin found here can only come from an output handled
    // earlier in this loop.
    if (pins.net_to_pin[out] != -1) {
      fail(console.out, strprintf("Error in print_clbs.  Net #%d (%s) in cluster %d\n"
                                  "appears to be driven by two outputs.\n",
                                  out, netlist.nets[out].name.c_str(), cluster));
    }
    pins.pin_to_net[pin] = out;
    pins.net_to_pin[out] = pin;
    ++pins.pins_in_cluster[out];
  }
}

void assign_input_pins(const Netlist& netlist, int cluster, std::span<const int> members,
                       const ClusterPinLayout& layout, ClusterPins& pins, PinUseCounts& counts,
                       Console& console) {
  int inputs_given = 0;
  for (int member : members) {
    const Block& b = netlist.blocks[member];
    for (int m = 1; m <= layout.lut_size; ++m) {
      const int net = b.nets[m];
      if (net == OPEN)
        continue;
      // Counts each use, also a second one by the same LUT, because drop_local_outputs compares
      // the sum with the net's full pin count.
      ++pins.pins_in_cluster[net];
      ++counts.used_lut_inputs;
      const int pin = pins.net_to_pin[net];
      if (pin == -1) {
        // Numbers past the last input pin are only counted: the cluster is rejected below.
        if (inputs_given < layout.inputs)
          pins.pin_to_net[inputs_given] = net;
        // Numbering goes on past the limit so that the message below can give the full number of
        // inputs needed.
        pins.net_to_pin[net] = inputs_given++;
      } else if (pin >= layout.inputs) {
        // Output pins are numbered from layout.inputs up, so such a pin means the net is driven in
        // this cluster. A lower number is an input already placed, which later uses share at no
        // cost.
        ++counts.locally_generated_inputs;
      }
    }
  }
  if (inputs_given > layout.inputs) {
    fail(console.out,
         strprintf("Error in print_clbs:  cluster %d has %d input pins.\n", cluster, inputs_given));
  }
}

void assign_clock_pins(const Netlist& netlist, int cluster, std::span<const int> members,
                       const ClusterPinLayout& layout, ClusterPins& pins, Console& console) {
  int clocks_given = 0;
  for (int member : members) {
    const int clock = netlist.clock_net(member);
    // Members on the same clock share one pin. The separate map lets a net be a LUT input and a
    // clock at once, with a pin for each.
    if (clock == OPEN || pins.net_to_clock_pin[clock] != -1)
      continue;
    const int pin = layout.first_clock_pin() + clocks_given;
    if (clocks_given < layout.clocks)
      pins.pin_to_net[pin] = clock;
    pins.net_to_clock_pin[clock] = pin;
    ++clocks_given;
  }
  if (clocks_given > layout.clocks) {
    fail(console.out,
         strprintf("Error in print_clbs:  cluster %d has %d clock pins.\n", cluster, clocks_given));
  }
}

// A net whose driver and every sink are LUT pins of this cluster needs no cluster pin.
void drop_local_outputs(const Netlist& netlist, int cluster, const ClusterPinLayout& layout,
                        ClusterPins& pins, PinUseCounts& counts, Console& console) {
  for (int pin = 0; pin < layout.num_pins(); ++pin) {
    const int net = pins.pin_to_net[pin];
    // A net with its driver and two LUT inputs here counts 3; if num_pins is 3 as well, nothing
    // outside uses it. Clock pins are not in the count, so a net that also clocks a flip-flop
    // falls short and keeps its pin.
    if (net == -1 || pins.pins_in_cluster[net] != netlist.nets[net].num_pins)
      continue;
    // A net on an input pin has its driver elsewhere and should not reach its full count, so a
    // match here means that the pin lists and the blocks disagree.
    if (!layout.is_output_pin(pin)) {
      fail(console.out, strprintf("Error in print_clbs:  cluster %d pin %d is not an\n"
                                  "output, but it has been marked as a net that doesn't\n"
                                  "fanout, and will be removed.  Net #%d (%s)\n",
                                  cluster, pin, net, netlist.nets[net].name.c_str()));
    }
    // Only this direction is cleared; net_to_pin keeps the old number until the reset.
    pins.pin_to_net[pin] = -1;
    ++counts.outputs_made_local;
  }
}

// Marks are only added, so the flags gather the nets of all clusters passed through here.
void mark_intercluster_nets(const ClusterPins& pins, InterclusterNets& intercluster) {
  for (int net : pins.pin_to_net) {
    if (net != -1)
      intercluster.mark(net);
  }
}

// The members are scattered over the block array and their nets over the net arrays: loading
// the members' records first, then what the pin assignment reads of every net, lets those loads
// overlap instead of each waiting for the one before.
void prefetch_members_and_nets(const Netlist& netlist, std::span<const int> members,
                               const ClusterPinLayout& layout, const ClusterPins& pins) {
  for (int member : members)
    __builtin_prefetch(netlist.blocks[member].nets.data());
  for (int member : members) {
    const Block& b = netlist.blocks[member];
    for (int i = 0; i <= layout.lut_size; ++i) {
      const int net = b.nets[i];
      if (net == OPEN)
        continue;
      __builtin_prefetch(&pins.net_to_pin[net]);
      __builtin_prefetch(&pins.pins_in_cluster[net]);
      __builtin_prefetch(&netlist.nets[net].num_pins);
    }
  }
}

} // namespace

void assign_cluster_pins(const Netlist& netlist, int cluster, std::span<const int> members,
                         const ClusterPinLayout& layout, ClusterPins& pins, PinUseCounts& counts,
                         InterclusterNets& intercluster, Console& console) {
  prefetch_members_and_nets(netlist, members, layout, pins);
  assign_output_pins(netlist, cluster, members, layout, pins, console);
  assign_input_pins(netlist, cluster, members, layout, pins, counts, console);
  assign_clock_pins(netlist, cluster, members, layout, pins, console);
  // Has to come before the marking, or nets that stay inside the cluster would be flagged as well.
  drop_local_outputs(netlist, cluster, layout, pins, counts, console);
  mark_intercluster_nets(pins, intercluster);
}

// Clears only the entries that the members' nets can have set, so the cost follows the size of the
// cluster, not of the netlist. It needs the members and layout used for the assignment; a net met
// twice is just cleared again.
void reset_cluster_pins(const Netlist& netlist, std::span<const int> members,
                        const ClusterPinLayout& layout, ClusterPins& pins) {
  for (int member : members) {
    const Block& b = netlist.blocks[member];
    for (int i = 0; i <= layout.lut_size; ++i) {
      const int net = b.nets[i];
      if (net == OPEN)
        continue;
      pins.net_to_pin[net] = -1;
      pins.pins_in_cluster[net] = 0;
    }
    const int clock = netlist.clock_net(b);
    if (clock != OPEN)
      pins.net_to_clock_pin[clock] = -1;
  }
  // Indexed by pin rather than by net, so it is short enough to clear whole.
  std::fill(pins.pin_to_net.begin(), pins.pin_to_net.end(), -1);
}

} // namespace ploxen

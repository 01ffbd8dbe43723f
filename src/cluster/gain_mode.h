// A gain mode: how the partial attraction values of a block combine into the `gain` that the
// candidate search compares, and which partial values the joining pins raise. Each mode is a
// policy, a struct of its own file holding
//
//   static constexpr const char* name;                   // how a run names it
//   static constexpr PinAttraction raises_at_each_pin;   // what a member's pin raises beside
//                                                        // shared nets and power
//   static double combine(const GainWeights&, const PartialGains&);
//   static double own_value_of_net(const Netlist&, int net);  // optional: what the net brings
//                                                             // to `own` of each block it attracts
//
// and `gain_mode_of<Policy>()` turns it into the record a run holds. The record is chosen once
// per run; the combination of all blocks is one call into a loop compiled for the policy, so
// that no test of the mode sits inside the loop.
#pragma once

#include <span>

#include "cluster/attraction.h"
#include "cluster/gain_weights.h"

namespace ploxen {

struct Netlist;

// What attraction flows at every pin that joins the cluster, besides the shared-net and power
// attraction that every mode gives once per net entering the cluster. Clock nets raise neither.
enum class PinAttraction : int {
  none,        // nothing more
  connections, // `connectiongain` of the block at the other end of each connection
  criticality, // `lengthgain`, the highest criticality of a connection (timing-driven runs only)
};

// A block's partial values as a mode reads them, each widened to double.
struct PartialGains {
  double sharing;     // nets of the block that have entered the cluster
  double connections; // connections between the block and members
  double criticality; // highest criticality of a connection to a member
  double power;       // weighted transition densities of the shared nets
  double own;         // the mode's own value
};

inline PartialGains partial_gains(const Attraction& a) {
  return {static_cast<double>(a.sharinggain), static_cast<double>(a.connectiongain),
          static_cast<double>(a.lengthgain), static_cast<double>(a.powergain),
          static_cast<double>(a.own)};
}

struct GainMode {
  const char* name = "";
  PinAttraction raises_at_each_pin = PinAttraction::none;
  // Null when the mode keeps no value of its own (`own` stays 0).
  double (*own_value_of_net)(const Netlist& netlist, int net) = nullptr;
  double (*combine)(const GainWeights& weights, const PartialGains& partials) = nullptr;
  // `gain` of each of the blocks, stored in single precision.
  void (*combine_all)(const GainWeights& weights, std::span<Attraction> records,
                      std::span<const int> blocks) = nullptr;
};

template <class Policy> GainMode gain_mode_of() {
  GainMode mode;
  mode.name = Policy::name;
  mode.raises_at_each_pin = Policy::raises_at_each_pin;
  if constexpr (requires(const Netlist& netlist) { Policy::own_value_of_net(netlist, 0); })
    mode.own_value_of_net = &Policy::own_value_of_net;
  mode.combine = &Policy::combine;
  mode.combine_all = [](const GainWeights& weights, std::span<Attraction> records,
                        std::span<const int> blocks) {
    for (int block : blocks) {
      Attraction& a = records[static_cast<size_t>(block)];
      a.gain = static_cast<float>(Policy::combine(weights, partial_gains(a)));
    }
  };
  return mode;
}

} // namespace ploxen

// The gain mode of a connection-driven run (whatever timing and power say): connections to the
// members against shared nets, traded by alpha. Connections are counted at every pin, so a block
// whose output reaches two member inputs is worth two connections but one shared net.
#pragma once

#include "cluster/gain_mode.h"

namespace ploxen {

struct ConnectionGain {
  static constexpr const char* name = "connection";
  static constexpr PinAttraction raises_at_each_pin = PinAttraction::connections;
  static double combine(const GainWeights& w, const PartialGains& p) {
    return w.alpha * p.connections + (1.0 - w.alpha) * p.sharing;
  }
};

} // namespace ploxen

// The gain mode of a timing-driven run without power: the most critical connection to a member,
// weighted by alpha, plus a share of the rest for each shared net.
#pragma once

#include "cluster/gain_mode.h"

namespace ploxen {

struct TimingGain {
  static constexpr const char* name = "timing";
  static constexpr PinAttraction raises_at_each_pin = PinAttraction::criticality;
  static double combine(const GainWeights& w, const PartialGains& p) {
    return w.alpha * p.criticality + w.gain_for_each_net_shared * p.sharing;
  }
};

} // namespace ploxen

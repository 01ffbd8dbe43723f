// The gain mode of a timing- and power-driven run (the default): the timing mode's terms plus the
// switching activity of the shared nets, relative to the average, each shared net splitting the
// part that timing leaves between sharing and power by beta.
#pragma once

#include "cluster/gain_mode.h"

namespace ploxen {

struct TimingPowerGain {
  static constexpr const char* name = "timing_power";
  static constexpr PinAttraction raises_at_each_pin = PinAttraction::criticality;
  static double combine(const GainWeights& w, const PartialGains& p) {
    return w.alpha * p.criticality + w.gain_for_each_net_shared * p.sharing +
           w.power_term(w.power_gain_for_each_net_shared, p.power);
  }
};

} // namespace ploxen

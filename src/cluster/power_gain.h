// The gain mode of a power-driven run without timing: shared nets against their switching
// activity relative to the average, traded by beta.
#pragma once

#include "cluster/gain_mode.h"

namespace ploxen {

struct PowerGain {
  static constexpr const char* name = "power";
  static constexpr PinAttraction raises_at_each_pin = PinAttraction::none;
  static double combine(const GainWeights& w, const PartialGains& p) {
    return (1.0 - w.beta) * p.sharing + w.power_term(w.beta, p.power);
  }
};

} // namespace ploxen

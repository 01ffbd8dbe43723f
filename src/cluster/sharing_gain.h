// The gain mode of a run that is neither connection-, timing- nor power-driven: a block is worth
// the nets it shares with the cluster.
#pragma once

#include "cluster/gain_mode.h"

namespace ploxen {

struct SharingGain {
  static constexpr const char* name = "sharing";
  static constexpr PinAttraction raises_at_each_pin = PinAttraction::none;
  static double combine(const GainWeights& /*weights*/, const PartialGains& p) { return p.sharing; }
};

} // namespace ploxen

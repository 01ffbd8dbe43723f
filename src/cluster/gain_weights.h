// The run-wide weights with which the gain modes combine a block's partial attraction values:
// fixed before the first cluster, from the trade-off settings, the LUT size and the average
// switching activity.
#pragma once

namespace ploxen {

struct GainWeights {
  double alpha = 0.0;                          // timing (or connections) against shared nets
  double beta = 0.0;                           // switching activity against shared nets
  float gain_for_each_net_shared = 0.0f;       // (1 - alpha)(1 - beta) / shareable nets
  float power_gain_for_each_net_shared = 0.0f; // (1 - alpha) beta / shareable nets
  float avg_dens = 0.0f;                       // pin-weighted average transition density

  // `weight` times the block's power attraction relative to the average. Without any switching
  // activity the power term has no scale; it then adds nothing.
  double power_term(double weight, double powergain) const {
    double average = avg_dens;
    return average != 0.0 ? weight * powergain / average : 0.0;
  }
};

} // namespace ploxen

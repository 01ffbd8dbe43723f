// The gain modes a run can name, and the choice of a run's mode from its settings. The built-in
// modes are those the connection-, timing- and power-driven switches choose; a further mode
// joins with one line at namespace scope of its own file,
//
//   const bool kRegistered = register_gain_mode(gain_mode_of<MyGain>());
//
// and a run takes it when `ClusterParams::gain_mode` names it.
#pragma once

#include <string_view>

#include "cluster/cluster_params.h"
#include "cluster/gain_mode.h"
#include "support/console.h"

namespace ploxen {

// Adds the mode; false, and nothing added, when a mode of that name exists already.
bool register_gain_mode(const GainMode& mode);

// The mode registered under the name, or null. The record stays where it is for the process.
const GainMode* find_gain_mode(std::string_view name);

// The mode that `params.gain_mode` names, or without a name the built-in one of the switches:
// connection-driven first, then timing-driven (with or without power), then power-driven, else
// shared nets alone. Ends the run on a name no mode has, or on a mode that needs criticalities
// in a run without timing analyses.
const GainMode& choose_gain_mode(const ClusterParams& params, Console& console);

} // namespace ploxen

// The registry lives in a function-local deque: built in order on first use (also when a mode
// registers itself during static initialisation of another file), and never moving a record that
// a run holds.
#include "cluster/gain_mode_registry.h"

#include <deque>

#include "cluster/connection_gain.h"
#include "cluster/power_gain.h"
#include "cluster/sharing_gain.h"
#include "cluster/timing_gain.h"
#include "cluster/timing_power_gain.h"

namespace ploxen {

namespace {

std::deque<GainMode>& registered_modes() {
  static std::deque<GainMode> modes{gain_mode_of<SharingGain>(), gain_mode_of<ConnectionGain>(),
                                    gain_mode_of<TimingGain>(), gain_mode_of<TimingPowerGain>(),
                                    gain_mode_of<PowerGain>()};
  return modes;
}

std::string_view builtin_mode_name(const ClusterParams& params) {
  if (params.connection_driven)
    return ConnectionGain::name;
  if (params.timing_driven)
    return params.power_driven ? TimingPowerGain::name : TimingGain::name;
  return params.power_driven ? PowerGain::name : SharingGain::name;
}

} // namespace

bool register_gain_mode(const GainMode& mode) {
  if (find_gain_mode(mode.name) != nullptr)
    return false;
  registered_modes().push_back(mode);
  return true;
}

const GainMode* find_gain_mode(std::string_view name) {
  for (const GainMode& mode : registered_modes()) {
    if (name == mode.name)
      return &mode;
  }
  return nullptr;
}

const GainMode& choose_gain_mode(const ClusterParams& params, Console& console) {
  std::string_view name = params.gain_mode.empty() ? builtin_mode_name(params) : params.gain_mode;
  const GainMode* mode = find_gain_mode(name);
  if (mode == nullptr)
    fail(console.out, strprintf("Error:  no gain mode is named %s.\n", params.gain_mode.c_str()));
  if (mode->raises_at_each_pin == PinAttraction::criticality && !params.timing_driven) {
    fail(console.out, strprintf("Error:  gain mode %s needs timing_driven on.\n", mode->name));
  }
  return *mode;
}

} // namespace ploxen

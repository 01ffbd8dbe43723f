// The delay model of the timing analysis.
#pragma once

#include <string_view>

namespace ploxen {

// The delay model of every run's options (delay_model.h holds it and how to add another).
inline constexpr std::string_view kClusterLocalityModel = "cluster_locality";

struct TimingDelays {
  float block_delay = 0.1f;                       // through one logic block, input to output
  float inter_cluster_net_delay = 1.0f;           // a connection between two clusters
  float intra_cluster_net_delay = 0.1f;           // a connection inside one cluster
  std::string_view model = kClusterLocalityModel; // the registered delay model of that name
};

} // namespace ploxen

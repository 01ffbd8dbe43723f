// The delay model of the timing analysis.
#pragma once

namespace ploxen {

struct TimingDelays {
  float block_delay = 0.1f;
  float inter_cluster_net_delay = 1.0f;
  float intra_cluster_net_delay = 0.1f;
};

} // namespace ploxen

// The delay model of the timing analysis.
#pragma once

namespace ploxen {

struct TimingDelays {
  float block_delay = 0.1f;             // through one logic block, input to output
  float inter_cluster_net_delay = 1.0f; // a connection between two clusters
  float intra_cluster_net_delay = 0.1f; // a connection inside one cluster
};

} // namespace ploxen

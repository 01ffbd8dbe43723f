// Detour distances of all measured nets, with the step bound as a parameter.
#pragma once

#include "netlist/netlist.h"
#include "support/file_io.h"

namespace ploxen {

constexpr int kDetourStepLimit = 1000;

struct NetDetour {
  float detour = 0.0f;
  // A destination settled in the search's last allowed step raised the detour to this distance.
  // One step settles one block, so a net has at most one such entry.
  bool limit_hit = false;
  float limit_distance = 0.0f;
};

// Writes one line per measured net to `fp` and the limit entries to `fp1`. The nets are shared
// out among `workers` threads (0: as many as the netlist's size and the machine suggest); the
// files do not depend on it.
void write_net_metrics(const Netlist& netlist, int lut_size, int step_limit, OutputFile& fp,
                       OutputFile& fp1, int workers = 0);

} // namespace ploxen

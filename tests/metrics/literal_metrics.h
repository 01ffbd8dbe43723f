// The net metrics computed the slow, literal way: one search per (source, destination) pair,
// each step scanning every block. Only for checking the product's search on small netlists.
#pragma once

#include <string>

#include "netlist/netlist.h"

namespace ploxen::test {

struct MetricFiles {
  std::string distances;  // the ".out" file
  std::string limit_hits; // the ".out1" file
};

MetricFiles literal_net_metrics(const Netlist& netlist, int lut_size, int step_limit);

} // namespace ploxen::test

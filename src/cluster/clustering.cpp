#include "cluster/clustering.h"

namespace ploxen {

void do_clustering(Netlist&, const ClusterOptions&, const std::vector<int>&, Console&) {}

}  // namespace ploxen

#include "output/netlist_writer.h"

namespace ploxen {

void output_clustering(Netlist&, const ClusterMap*, const ClusterArchitecture&, const std::vector<int>&,
                       const std::string&, Console&) {}

}  // namespace ploxen

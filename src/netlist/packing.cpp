#include "netlist/packing.h"

namespace ploxen {

void pack_luts_and_ffs(Netlist&, int) {}
void compress_netlist(Netlist&, int) {}
std::vector<int> alloc_and_load_is_clock(const Netlist& netlist, bool, int, Console&) {
  return std::vector<int>(netlist.nets.size(), 0);
}

}  // namespace ploxen

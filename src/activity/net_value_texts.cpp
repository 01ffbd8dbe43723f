/*
 * Appends both texts of each net to one string, noting each start; the closing offset gives the
 * last text its end.
 */
#include "activity/net_value_texts.h"

#include "support/console.h"

namespace ploxen {

NetValueTexts::NetValueTexts(const Netlist& netlist) {
  starts_.reserve(2 * static_cast<size_t>(netlist.num_nets()) + 1);
  for (const Net& net : netlist.nets) {
    starts_.push_back(texts_.size());
    texts_ += strprintf("%f", net.probability);
    starts_.push_back(texts_.size());
    texts_ += strprintf("%f", net.density);
  }
  starts_.push_back(texts_.size());
}

} // namespace ploxen

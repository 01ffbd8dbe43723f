// Every net's probability and density as "%f" prints them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/netlist.h"

namespace ploxen {

// A net's values recur on every pin it reaches, so each is formatted once and the texts are
// copied from here.
class NetValueTexts {
public:
  explicit NetValueTexts(const Netlist& netlist);
  std::string_view probability(int net) const { return text(2 * static_cast<size_t>(net)); }
  std::string_view density(int net) const { return text(2 * static_cast<size_t>(net) + 1); }

private:
  std::string_view text(size_t entry) const {
    return std::string_view(texts_).substr(starts_[entry], starts_[entry + 1] - starts_[entry]);
  }

  std::string texts_;
  std::vector<uint64_t> starts_; // two entries per net, probability first, and the end
};

} // namespace ploxen

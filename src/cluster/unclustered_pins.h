// The unclustered blocks on a net, in pin order, as attraction visits them. A net entering a
// cluster mostly leads to clustered blocks, which the state's bits of the unclustered blocks tell
// apart without loading their records; the walk ends at the last unclustered block (the state
// counts them per net), and a second cursor runs a few unclustered blocks ahead, loading their
// records while the walk works on the ones before (a fixed distance in pins would often leave
// fewer than one unclustered block in flight).
#pragma once

#include <cstddef>
#include <span>

#include "cluster/cluster_state.h"

namespace ploxen {

class UnclusteredPins {
public:
  // The pins of `net` from `first` on.
  UnclusteredPins(const ClusterState& state, int net, size_t first)
      : state_(state), pins_(state.netlist().pins(net)), at_(first), ahead_(first),
        left_(state.unclustered_on_net(net)), ahead_left_(left_) {
    for (int i = 0; i < kAhead; ++i)
      load_next_ahead();
  }

  // The next unclustered block and its pin index; false after the last one.
  bool next(size_t& pin_index, int& block) {
    if (left_ == 0)
      return false;
    while (!state_.is_unclustered(pins_[at_]))
      ++at_;
    --left_;
    pin_index = at_;
    block = pins_[at_++];
    load_next_ahead();
    return true;
  }

private:
  static constexpr int kAhead = 8; // unclustered blocks whose records are loaded meanwhile

  void load_next_ahead() {
    if (ahead_left_ == 0)
      return;
    while (!state_.is_unclustered(pins_[ahead_]))
      ++ahead_;
    --ahead_left_;
    state_.prefetch_block(pins_[ahead_++]);
  }

  const ClusterState& state_;
  std::span<const int> pins_;
  size_t at_;
  size_t ahead_;
  int left_;       // unclustered blocks not yet met
  int ahead_left_; // unclustered blocks not yet loaded ahead
};

} // namespace ploxen

// Which unclustered blocks fit the cluster under construction by clocks, as the indexes of
// candidates ask it. With a clock pin left any block fits; with none, a block without a clock,
// or one on a clock net that the cluster already uses. The indexes keep their blocks grouped by
// clock net, so that a query looks only into the groups that fit.
#pragma once

#include "cluster/cluster_state.h"
#include "cluster/feasibility.h"

namespace ploxen {

// Calls `any()` when every block fits by clocks; otherwise `clockless()` and then
// `on_clock(net)` for each clock net the cluster uses, in the cluster's order. Nothing fits
// when `clocks_left` is negative.
template <class Any, class Clockless, class OnClock>
void visit_fitting_clock_groups(const ClusterState& state, int clocks_left, Any&& any,
                                Clockless&& clockless, OnClock&& on_clock) {
  if (clocks_left < 0)
    return;
  if (clocks_left >= 1) {
    any();
    return;
  }
  clockless();
  for (int clock_net : state.cluster_clock_nets()) {
    if (clock_net_in_use(state, clock_net))
      on_clock(clock_net);
  }
}

} // namespace ploxen

// Laying out the update orders, once, when the first update needs them.
#include "timing/update_order.h"

#include "timing/level_order.h"

namespace ploxen {

namespace {

template <class Step, class Constant>
UpdateOrder update_order_of(const TimingGraph& graph, const PassEdges<Step>& pass,
                            Constant&& constant) {
  const LevelOrder levels =
      order_by_level(levels_after_steps(graph.num_positions(), pass.steps, pass.far_end,
                                        [&](const Step& step) { return !constant(step); }));
  UpdateOrder order;
  order.pulls_end = lay_out_pulls(
      levels, pass.steps, pass.far_end, static_cast<size_t>(pass.num_edges),
      TimingGraph::kLookAhead,
      [&](const Step& step) {
        return static_cast<uint32_t>(step.block) << UpdateOrder::kShift |
               (constant(step) ? UpdateOrder::kConstantBit : 0);
      },
      order.pulls);
  order.position_at = levels.positions;
  order.place_of_position.assign(levels.positions.size(), 0);
  for (size_t place = 0; place < levels.positions.size(); ++place)
    order.place_of_position[levels.positions[place]] = static_cast<int>(place);
  order.marked.assign((levels.positions.size() + 63) / 64, 0);
  // A block whose step offers fixed values passes nothing on.
  order.passing_step.assign(levels.positions.size(), -1);
  for (size_t place = 0; place < levels.positions.size(); ++place) {
    const int s = pass.step_of_block[graph.block_at_position[levels.positions[place]]];
    if (s >= 0 && !constant(pass.steps[s]))
      order.passing_step[place] = s;
  }
  return order;
}

} // namespace

UpdateOrder forward_update_order(const TimingGraph& graph) {
  return update_order_of(graph, graph.forward,
                         [](const ForwardStep& step) { return step.launches; });
}

UpdateOrder backward_update_order(const TimingGraph& graph) {
  return update_order_of(graph, graph.backward,
                         [](const BackwardStep& step) { return step.is_sink; });
}

} // namespace ploxen

// Laying out the update orders, once, when the first update needs them.
#include "timing/update_order.h"

namespace ploxen {

namespace {

template <class Step, class Constant>
UpdateOrder update_order_of(const TimingGraph& graph, const PassEdges<Step>& pass,
                            const LevelLayout& layout, Constant&& constant) {
  UpdateOrder order;
  order.layout = &layout;
  const std::vector<int>& positions = layout.order.positions;
  order.place_of_position.assign(positions.size(), 0);
  for (size_t place = 0; place < positions.size(); ++place)
    order.place_of_position[positions[place]] = static_cast<int>(place);
  order.marked.assign((positions.size() + 63) / 64, 0);
  // A block whose step offers fixed values passes nothing on.
  order.passing_step.assign(positions.size(), -1);
  for (size_t place = 0; place < positions.size(); ++place) {
    const int s = pass.step_of_block[graph.block_at_position[positions[place]]];
    if (s >= 0 && !constant(pass.steps[s]))
      order.passing_step[place] = s;
  }
  return order;
}

} // namespace

UpdateOrder forward_update_order(const TimingGraph& graph, LevelLayouts& layouts) {
  return update_order_of(graph, graph.forward, layouts.forward(),
                         [](const ForwardStep& step) { return step.launches; });
}

UpdateOrder backward_update_order(const TimingGraph& graph, LevelLayouts& layouts) {
  return update_order_of(graph, graph.backward, layouts.backward(),
                         [](const BackwardStep& step) { return step.is_sink; });
}

} // namespace ploxen

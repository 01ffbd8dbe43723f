// Laying out each pass's levels and pulls the first time a form asks for them.
#include "timing/level_layout.h"

namespace ploxen {

namespace {

// A step whose block is `constant` offers fixed values, so the blocks it reaches do not wait
// for it.
template <class Step, class Constant>
void lay_out_levels(const TimingGraph& graph, const PassEdges<Step>& pass, Constant&& constant,
                    LevelLayout& layout) {
  layout.order =
      order_by_level(levels_after_steps(graph.num_positions(), pass.steps, pass.far_end,
                                        [&](const Step& step) { return !constant(step); }));
}

template <class Step, class Constant>
void add_pulls(const PassEdges<Step>& pass, Constant&& constant, LevelLayout& layout) {
  layout.pulls_end = lay_out_pulls(
      layout.order, pass.steps, pass.far_end, static_cast<size_t>(pass.num_edges),
      TimingGraph::kLookAhead,
      [&](const Step& step) {
        return static_cast<uint32_t>(step.block) << LevelLayout::kShift |
               (constant(step) ? LevelLayout::kConstantBit : 0);
      },
      layout.pulls);
  layout.has_pulls = true;
}

bool launches(const ForwardStep& step) {
  return step.launches;
}
bool is_sink(const BackwardStep& step) {
  return step.is_sink;
}

} // namespace

const LevelOrder& LevelLayouts::forward_levels() {
  if (!forward_levels_)
    lay_out_levels(graph_, graph_.forward, launches, forward_);
  forward_levels_ = true;
  return forward_.order;
}

const LevelLayout& LevelLayouts::forward() {
  forward_levels();
  if (!forward_.has_pulls)
    add_pulls(graph_.forward, launches, forward_);
  return forward_;
}

const LevelOrder& LevelLayouts::backward_levels() {
  if (!backward_levels_)
    lay_out_levels(graph_, graph_.backward, is_sink, backward_);
  backward_levels_ = true;
  return backward_.order;
}

const LevelLayout& LevelLayouts::backward() {
  backward_levels();
  if (!backward_.has_pulls)
    add_pulls(graph_.backward, is_sink, backward_);
  return backward_;
}

} // namespace ploxen

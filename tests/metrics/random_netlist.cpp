/*
 * Builds a random netlist in two stages. make_plan draws the LUT size, the signal names and the
 * shares that shape the wiring; random_netlist then declares pads and logic blocks through a
 * NetlistBuilder and asks lut_inputs for the inputs of each LUT. All draws come from the caller's
 * generator, so adding, removing or reordering one changes the netlists that a given seed yields.
 */
#include "metrics/random_netlist.h"

#include <algorithm>
#include <string>
#include <vector>

#include "support/netlist_builder.h"

namespace ploxen::test {
namespace {

int uniform(std::mt19937& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}
bool chance(std::mt19937& rng, double p) {
  return std::bernoulli_distribution(p)(rng);
}

// items must not be empty: the upper bound would be -1, below the lower bound 0, which
// uniform_int_distribution does not allow.
template <typename T> const T& pick(std::mt19937& rng, const std::vector<T>& items) {
  return items[uniform(rng, 0, static_cast<int>(items.size()) - 1)];
}

struct Plan {
  int lut_size;
  std::vector<std::string> inputs, clocks, lut_outputs, latch_outputs, hubs;
  double hub_share, chain_share, repeat_share;
};

Plan make_plan(std::mt19937& rng) {
  Plan plan;
  plan.lut_size = uniform(rng, 2, 6);
  // Counts down, so three inputs are named i3, i2, i1; LUT and latch outputs follow the same
  // pattern.
  for (int i = uniform(rng, 1, 5); i > 0; --i)
    plan.inputs.push_back("i" + std::to_string(i));
  const std::vector<std::string> clock_names = {"clk", "pclk", "ck", "clock2"};
  for (const std::string& name : clock_names) {
    if (chance(rng, 0.4))
      plan.clocks.push_back(name);
  }
  for (int j = uniform(rng, 2, 70); j > 0; --j)
    plan.lut_outputs.push_back("n" + std::to_string(j));
  // Each latch picks a clock later, so a plan without clocks must have no latches.
  if (!plan.clocks.empty()) {
    for (int j = uniform(rng, 0, 6); j > 0; --j)
      plan.latch_outputs.push_back("q" + std::to_string(j));
  }
  std::vector<std::string> signals = plan.inputs;
  signals.insert(signals.end(), plan.lut_outputs.begin(), plan.lut_outputs.end());
  // The same signal can be picked twice, which doubles its weight among the hubs.
  for (int h = uniform(rng, 0, 3); h > 0; --h)
    plan.hubs.push_back(pick(rng, signals));
  // Must be 0 without hubs, or lut_inputs would pick from an empty list.
  plan.hub_share = plan.hubs.empty() ? 0.0 : std::uniform_real_distribution<>(0.0, 0.6)(rng);
  plan.chain_share = std::uniform_real_distribution<>(0.0, 0.9)(rng);
  plan.repeat_share = std::uniform_real_distribution<>(0.0, 0.2)(rng);
  return plan;
}

// j is the LUT's index in plan.lut_outputs, not its place in block order. signals also holds this
// LUT's own output and later ones, so cycles can arise.
std::vector<std::string> lut_inputs(std::mt19937& rng, const Plan& plan, int j,
                                    const std::vector<std::string>& signals) {
  std::vector<std::string> inputs;
  int count = uniform(rng, 0, plan.lut_size);
  for (int i = 0; i < count; ++i) {
    // Only the first input can extend a chain, by reading the output listed just before this LUT's
    // own.
    if (i == 0 && j > 0 && chance(rng, plan.chain_share)) {
      inputs.push_back(plan.lut_outputs[j - 1]);
    } else if (!inputs.empty() && chance(rng, plan.repeat_share)) {
      inputs.push_back(pick(rng, inputs));
    } else if (chance(rng, plan.hub_share)) {
      inputs.push_back(pick(rng, plan.hubs));
    } else {
      inputs.push_back(pick(rng, signals));
    }
  }
  return inputs;
}

} // namespace

RandomNetlist random_netlist(std::mt19937& rng) {
  Plan plan = make_plan(rng);
  NetlistBuilder b(plan.lut_size);
  // Clocks are left out, so no LUT input, latch data input or output pad uses one.
  std::vector<std::string> signals = plan.inputs;
  signals.insert(signals.end(), plan.lut_outputs.begin(), plan.lut_outputs.end());
  signals.insert(signals.end(), plan.latch_outputs.begin(), plan.latch_outputs.end());

  if (chance(rng, 0.5)) { // number the nets in an order unrelated to the blocks
    std::vector<std::string> names = signals;
    names.insert(names.end(), plan.clocks.begin(), plan.clocks.end());
    std::shuffle(names.begin(), names.end(), rng);
    for (const std::string& name : names)
      b.net(name);
  }
  for (const std::string& name : plan.inputs)
    b.input(name);
  for (const std::string& name : plan.clocks)
    b.input(name);
  for (int o = uniform(rng, 0, 4); o > 0; --o)
    b.output(pick(rng, signals));

  // Logic blocks in a random mix, so latches sit between LUTs in block order.
  std::vector<int> order(plan.lut_outputs.size() + plan.latch_outputs.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = static_cast<int>(i);
  if (chance(rng, 0.5))
    std::shuffle(order.begin(), order.end(), rng);
  int num_luts = static_cast<int>(plan.lut_outputs.size());
  for (int item : order) {
    // Items from num_luts upward are latches: with 5 LUTs, item 6 is latch_outputs[1].
    if (item >= num_luts) {
      b.latch(plan.latch_outputs[item - num_luts], pick(rng, signals), pick(rng, plan.clocks));
      continue;
    }
    std::vector<std::string> inputs = lut_inputs(rng, plan, item, signals);
    // The emptiness test guards the pick from plan.clocks below.
    if (!plan.clocks.empty() && chance(rng, 0.3)) {
      b.lut_and_latch(plan.lut_outputs[item], inputs, pick(rng, plan.clocks));
    } else {
      b.lut(plan.lut_outputs[item], inputs);
    }
  }
  return {b.build(), plan.lut_size};
}

} // namespace ploxen::test

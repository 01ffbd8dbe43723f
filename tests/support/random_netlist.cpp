/*
 * Makes random netlists of three kinds with NetlistBuilder, for the clusterer, the net metrics and
 * the timing analysis, and can damage the pin lists of a finished one. Each generator settles its
 * net names and proportions, then adds blocks by name. A block may therefore read a net whose
 * driver is added later, but every name used must have a driver by the time build() runs, or it
 * throws. The order of the random draws is part of the result: changing it changes the netlist
 * that a seed gives.
 */
#include "support/random_netlist.h"

#include <algorithm>
#include <string>
#include <vector>

#include "support/console.h"

namespace ploxen::test {

int uniform(std::mt19937& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

bool chance(std::mt19937& rng, double p) {
  return std::bernoulli_distribution(p)(rng);
}

// ---- Netlists the clusterer accepts -------------------------------------------------------

namespace {

// Draws nothing extra unless some nets are to be silent, so that older seeds keep their netlists.
float random_density(const ClusterableShape& shape, std::mt19937& rng) {
  if (shape.silent_share > 0.0 && chance(rng, shape.silent_share))
    return 0.0f;
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
}

} // namespace

ClusterableShape random_clusterable_shape(std::mt19937& rng) {
  ClusterableShape shape;
  shape.lut_size = uniform(rng, 2, 7);
  // At least one pad and, below, at least one clock: random_clusterable_netlist() falls back on
  // signals[0] and draws a clock name for every block.
  shape.num_inputs = uniform(rng, 1, 12);
  shape.num_outputs = uniform(rng, 0, 6);
  shape.num_logic = uniform(rng, 1, 90);
  shape.num_clocks = uniform(rng, 1, 3);
  shape.num_logic_clocks = chance(rng, 0.3) ? uniform(rng, 1, 2) : 0;
  shape.flip_flop_share = std::uniform_real_distribution<double>(0.0, 0.8)(rng);
  shape.packed_share = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  shape.wide_net_share = std::uniform_real_distribution<double>(0.0, 0.3)(rng);
  shape.self_feed_share = std::uniform_real_distribution<double>(0.0, 0.1)(rng);
  shape.with_densities = chance(rng, 0.7);
  return shape;
}

Netlist random_clusterable_netlist(const ClusterableShape& shape, std::mt19937& rng) {
  NetlistBuilder builder(shape.lut_size);
  std::vector<std::string> signals; // nets a LUT input may use (never a clock)
  for (int i = 0; i < shape.num_inputs; ++i) {
    builder.input("i" + std::to_string(i));
    signals.push_back("i" + std::to_string(i));
  }
  std::vector<std::string> clocks;
  for (int c = 0; c < shape.num_clocks; ++c) {
    clocks.push_back("clk" + std::to_string(c));
    builder.input(clocks.back());
  }
  for (int c = 0; c < shape.num_logic_clocks; ++c)
    clocks.push_back("gclk" + std::to_string(c));
  // Flip-flop outputs may be used before their block appears: sequential loops are fine.
  std::vector<bool> is_flip_flop(shape.num_logic);
  for (int b = 0; b < shape.num_logic; ++b) {
    is_flip_flop[b] = chance(rng, shape.flip_flop_share);
    if (is_flip_flop[b])
      signals.push_back("n" + std::to_string(b));
  }
  // The first signals are the data pads, then flip-flop outputs: with 2 pads and n4 as the first
  // flip-flop, the wide nets are i0, i1 and n4. Being few and picked often, they gain a high
  // fan-out.
  int num_wide = std::min<int>(3, signals.size());
  std::vector<std::string> wide(signals.begin(), signals.begin() + num_wide);

  std::vector<std::string> outputs;
  for (int b = 0; b < shape.num_logic; ++b) {
    std::string out = "n" + std::to_string(b);
    std::string clock = clocks[uniform(rng, 0, int(clocks.size()) - 1)];
    int fan_in = uniform(rng, 0, shape.lut_size);
    std::vector<std::string> inputs;
    // The limit on tries ends the search when there are too few distinct signals. With one signal,
    // a LUT size of 4 and no self-feeding, a fan_in of 4 gives up after 16 tries with one input.
    for (int tries = 0; int(inputs.size()) < fan_in && tries < 4 * shape.lut_size; ++tries) {
      std::string pick = chance(rng, shape.wide_net_share) && !wide.empty()
                             ? wide[uniform(rng, 0, int(wide.size()) - 1)]
                             : signals[uniform(rng, 0, int(signals.size()) - 1)];
      if (chance(rng, shape.self_feed_share))
        pick = out;
      if (std::find(inputs.begin(), inputs.end(), pick) == inputs.end())
        inputs.push_back(pick);
    }
    // A flip-flop left without inputs cannot be packed with a LUT here, so it becomes a plain
    // latch whose data is signals[0].
    bool latch_only = is_flip_flop[b] && (!chance(rng, shape.packed_share) || inputs.empty());
    if (latch_only) {
      std::string data = inputs.empty() ? signals[0] : inputs[0];
      // A latch does not feed itself. With at least one data pad, signals[0] is i0 and so cannot
      // be the latch's own output.
      if (data == out)
        data = signals[0];
      builder.latch(out, data, clock);
    } else if (is_flip_flop[b]) {
      builder.lut_and_latch(out, inputs, clock);
    } else {
      builder.lut(out, inputs);
      // Only later blocks can pick this output, so LUT paths run forward. The exception is
      // self_feed_share, which lets a LUT read its own net.
      signals.push_back(out);
    }
    outputs.push_back(out);
    if (shape.with_densities)
      builder.density(out, random_density(shape, rng));
  }
  // Data pads get their densities after the logic blocks. Clock nets, from pads or from logic, are
  // given none and keep the default.
  for (int i = 0; i < shape.num_inputs && shape.with_densities; ++i)
    builder.density("i" + std::to_string(i), random_density(shape, rng));
  // A clock made by logic drives clock pins only, never a LUT input.
  for (int c = 0; c < shape.num_logic_clocks; ++c) {
    builder.lut("gclk" + std::to_string(c), {signals[uniform(rng, 0, int(signals.size()) - 1)]});
  }
  // Shuffling and taking the front picks distinct nets for the pads. If num_outputs is 6 and there
  // are 4 logic blocks, 4 pads result.
  std::shuffle(outputs.begin(), outputs.end(), rng);
  for (int o = 0; o < shape.num_outputs && o < int(outputs.size()); ++o)
    builder.output(outputs[o]);
  return builder.build();
}

// ---- Netlists for the net metrics ---------------------------------------------------------

namespace {

// The names and proportions of a metric netlist, all drawn before any block is added, so that a
// block can refer to any other.
struct MetricPlan {
  int lut_size;
  std::vector<std::string> inputs, clocks, lut_outputs, latch_outputs, hubs;
  double hub_share, chain_share, repeat_share;
};

MetricPlan make_plan(std::mt19937& rng) {
  MetricPlan plan;
  plan.lut_size = uniform(rng, 2, 6);
  for (int i = uniform(rng, 1, 5); i > 0; --i)
    plan.inputs.push_back("i" + std::to_string(i));
  const std::vector<std::string> clock_names = {"clk", "pclk", "ck", "clock2"};
  for (const std::string& name : clock_names) {
    if (chance(rng, 0.4))
      plan.clocks.push_back(name);
  }
  // The count runs down, so 3 LUTs are listed as n3, n2, n1. The code below goes by position in
  // the list, not by the number in the name.
  for (int j = uniform(rng, 2, 70); j > 0; --j)
    plan.lut_outputs.push_back("n" + std::to_string(j));
  // Each latch needs a clock net with a driver, and only the clock pads supply one; all four names
  // may have been passed over.
  if (!plan.clocks.empty()) {
    for (int j = uniform(rng, 0, 6); j > 0; --j)
      plan.latch_outputs.push_back("q" + std::to_string(j));
  }
  std::vector<std::string> signals = plan.inputs;
  signals.insert(signals.end(), plan.lut_outputs.begin(), plan.lut_outputs.end());
  for (int h = uniform(rng, 0, 3); h > 0; --h)
    plan.hubs.push_back(pick(rng, signals));
  // The share must be zero when there are no hubs, as it is what keeps lut_inputs() from picking
  // out of an empty list.
  plan.hub_share = plan.hubs.empty() ? 0.0 : std::uniform_real_distribution<>(0.0, 0.6)(rng);
  plan.chain_share = std::uniform_real_distribution<>(0.0, 0.9)(rng);
  plan.repeat_share = std::uniform_real_distribution<>(0.0, 0.2)(rng);
  return plan;
}

std::vector<std::string> lut_inputs(std::mt19937& rng, const MetricPlan& plan, int j,
                                    const std::vector<std::string>& signals) {
  std::vector<std::string> inputs;
  int count = uniform(rng, 0, plan.lut_size);
  for (int i = 0; i < count; ++i) {
    // The first input often reads the LUT one position earlier, which builds long chains: j = 5
    // reads lut_outputs[4]. The guard on j protects the first LUT, which has no predecessor.
    if (i == 0 && j > 0 && chance(rng, plan.chain_share)) {
      inputs.push_back(plan.lut_outputs[j - 1]);
    } else if (!inputs.empty() && chance(rng, plan.repeat_share)) {
      // Repeats an input already chosen, so a block can be on the same net more than once.
      inputs.push_back(pick(rng, inputs));
    } else if (chance(rng, plan.hub_share)) {
      inputs.push_back(pick(rng, plan.hubs));
    } else {
      // Any signal will do, including later LUTs and the LUT itself, so loops can occur.
      inputs.push_back(pick(rng, signals));
    }
  }
  return inputs;
}

} // namespace

MetricNetlist random_metric_netlist(std::mt19937& rng) {
  MetricPlan plan = make_plan(rng);
  NetlistBuilder b(plan.lut_size);
  // Clocks are left out, so LUT inputs, latch data and output pads do not use them.
  std::vector<std::string> signals = plan.inputs;
  signals.insert(signals.end(), plan.lut_outputs.begin(), plan.lut_outputs.end());
  signals.insert(signals.end(), plan.latch_outputs.begin(), plan.latch_outputs.end());

  if (chance(rng, 0.5)) { // number the nets in an order unrelated to the blocks
    std::vector<std::string> names = signals;
    // Each name declared here also gets a driver further down, pad or logic block, as build()
    // demands.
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
    // Items from num_luts up stand for latches: with 10 LUTs, item 12 is latch 2. Latches exist
    // only if there are clocks, so the pick from plan.clocks has something to choose.
    if (item >= num_luts) {
      b.latch(plan.latch_outputs[item - num_luts], pick(rng, signals), pick(rng, plan.clocks));
      continue;
    }
    // The LUT's own position is passed, not its place in the shuffled order, so chains survive the
    // shuffle.
    std::vector<std::string> inputs = lut_inputs(rng, plan, item, signals);
    if (!plan.clocks.empty() && chance(rng, 0.3)) {
      b.lut_and_latch(plan.lut_outputs[item], inputs, pick(rng, plan.clocks));
    } else {
      b.lut(plan.lut_outputs[item], inputs);
    }
  }
  return {b.build(), plan.lut_size};
}

// ---- Netlists for the timing analysis -----------------------------------------------------

namespace {

std::string numbered(const char* prefix, int i) {
  return strprintf("%s%d", prefix, i);
}

} // namespace

NetlistBuilder random_timing_netlist(std::mt19937& rng, const TimingNetlistShape& shape) {
  NetlistBuilder b(shape.lut_size);
  // Now and then no input pads at all, so that block 0 is no source.
  const bool pads_in = rng() % 8 != 0;
  const int inputs = pads_in ? 1 + rng() % 4 : 0, outputs = 1 + rng() % 4;
  // Gives 1 to max_luts, which must be at least 1 because it is the divisor.
  const int luts = 1 + static_cast<int>(rng() % shape.max_luts);
  std::vector<std::string> names;
  for (int i = 0; i < inputs; ++i)
    names.push_back(numbered("i", i));
  if (pads_in)
    names.push_back("clk");
  for (int i = 0; i < luts; ++i)
    names.push_back(numbered("n", i));
  // The position of n0 in names: 3 pads and the clock put it at 4.
  const int first_lut = static_cast<int>(names.size()) - luts;
  // Mostly earlier signals, so that large netlists have long paths rather than only loops.
  auto any = [&](int i) {
    // With first_lut at 4, LUT 2 normally draws from positions 0 to 5: the pads, the clock, n0 and
    // n1. One draw in eight is open to every name, later LUTs and itself included. So is the first
    // LUT's when there are no pads, where the limit would otherwise be 0 and the remainder
    // undefined.
    const int limit =
        rng() % 8 == 0 || first_lut + i == 0 ? static_cast<int>(names.size()) : first_lut + i;
    return names[rng() % limit];
  };
  for (int i = 0; i < inputs; ++i)
    b.input(names[i]);
  if (pads_in)
    b.input("clk");
  for (int i = 0; i < outputs; ++i)
    b.output(names[rng() % names.size()]);
  for (int i = 0; i < luts; ++i) {
    const std::string out = numbered("n", i);
    std::vector<std::string> in;
    const int k = static_cast<int>(rng() % (shape.lut_size + 1));
    for (int j = 0; j < k; ++j)
      in.push_back(any(i));
    // One block in five is a latch, one a LUT packed with a flip-flop, and three are plain LUTs.
    switch (rng() % 5) {
    case 0:
      // Without pads "clk" has no driver, so the clock must come from any(). With pads, a third of
      // the latches still take an arbitrary signal as clock.
      b.latch(out, in.empty() ? any(i) : in[0], pads_in && rng() % 3 ? "clk" : any(i));
      break;
    case 1:
      b.lut_and_latch(out, in, pads_in ? "clk" : any(i));
      break;
    default:
      b.lut(out, in);
      break;
    }
  }
  // The builder itself is returned, so the caller can add to it before calling build().
  return b;
}

void damage_pin_lists(Netlist& netlist, std::mt19937& rng) {
  // Makes 1 to 3 attempts, which may hit the same net or block twice. Some change nothing, such as
  // one that draws a pad or a net without sinks.
  const int faults = 1 + rng() % 3;
  for (int f = 0; f < faults; ++f) {
    const int n = static_cast<int>(rng() % netlist.nets.size());
    Net& net = netlist.nets[n];
    switch (rng() % 3) {
    case 0: {
      Block& block = netlist.blocks[rng() % netlist.blocks.size()];
      // Puts the block's pin_count one off from the nets in its slots, which stay as they are.
      if (is_logic_block(block.type))
        block.pin_count += rng() % 2 ? 1 : -1;
      break;
    }
    case 1:
      if (net.num_pins > 1) {
        // Picks a sink, not the driver, and closes the gap. For first_pin 10 and num_pins 4,
        // dropping 11 moves entries 12 and 13 down by one. The storage keeps its length, so the
        // other nets' first_pin values still hold.
        const int64_t drop = net.first_pin + 1 + rng() % (net.num_pins - 1);
        for (int64_t p = drop; p + 1 < net.first_pin + net.num_pins; ++p)
          netlist.pin_storage[p] = netlist.pin_storage[p + 1];
        --net.num_pins;
      }
      break;
    default: {
      const int driver = static_cast<int>(rng() % netlist.blocks.size());
      // Names another block as the driver without touching that block's own slots. The draw may
      // land on the true driver, which leaves the net as it was.
      if (netlist.blocks[driver].type != OUTPAD && net.num_pins > 0)
        netlist.pin_storage[net.first_pin] = driver;
      break;
    }
    }
  }
}

} // namespace ploxen::test

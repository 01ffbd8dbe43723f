/*
 * Builds random circuits and option sets from the caller's engine, so the order of calls and draws
 * decides what a seed produces. random_shape picks sizes and shares, and random_netlist turns them
 * into blocks that refer to each other's nets by name. Its signals list holds the names open to
 * data inputs and grows as LUTs are built, while clock names stay in a separate list.
 */
#include "random_netlist.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/netlist_builder.h"

namespace ploxen::test {

namespace {

// Both ends are included and low must not exceed high, so callers picking an index pass size - 1
// and need a list that is not empty.
int uniform(std::mt19937& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}
bool chance(std::mt19937& rng, double p) {
  return std::bernoulli_distribution(p)(rng);
}

} // namespace

RandomNetlistShape random_shape(std::mt19937& rng) {
  RandomNetlistShape shape;
  shape.lut_size = uniform(rng, 2, 7);
  // At least one input and one clock, because random_netlist picks from both lists without
  // checking for an empty one.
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

Netlist random_netlist(const RandomNetlistShape& shape, std::mt19937& rng) {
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
  // The wide nets are the first names in signals: input pads, then flip-flop outputs if there are
  // fewer than three pads. With 2 inputs and a flip-flop at block 5, they are i0, i1 and n5.
  int num_wide = std::min<int>(3, signals.size());
  std::vector<std::string> wide(signals.begin(), signals.begin() + num_wide);

  std::vector<std::string> outputs;
  for (int b = 0; b < shape.num_logic; ++b) {
    std::string out = "n" + std::to_string(b);
    std::string clock = clocks[uniform(rng, 0, int(clocks.size()) - 1)];
    int fan_in = uniform(rng, 0, shape.lut_size);
    std::vector<std::string> inputs;
    // Duplicate picks are dropped, so the number of tries is capped. With i0 as the sole signal
    // and a fan-in of 5, the loop still ends and the LUT simply gets fewer inputs.
    for (int tries = 0; int(inputs.size()) < fan_in && tries < 4 * shape.lut_size; ++tries) {
      std::string pick = chance(rng, shape.wide_net_share) && !wide.empty()
                             ? wide[uniform(rng, 0, int(wide.size()) - 1)]
                             : signals[uniform(rng, 0, int(signals.size()) - 1)];
      if (chance(rng, shape.self_feed_share))
        pick = out;
      if (std::find(inputs.begin(), inputs.end(), pick) == inputs.end())
        inputs.push_back(pick);
    }
    // A flip-flop without inputs cannot be packed with a LUT here, so it becomes a bare latch
    // whatever packed_share says.
    bool latch_only = is_flip_flop[b] && (!chance(rng, shape.packed_share) || inputs.empty());
    if (latch_only) {
      std::string data = inputs.empty() ? signals[0] : inputs[0];
      // A bare latch never feeds itself; its data falls back to the first input pad.
      if (data == out)
        data = signals[0];
      builder.latch(out, data, clock);
    } else if (is_flip_flop[b]) {
      builder.lut_and_latch(out, inputs, clock);
    } else {
      builder.lut(out, inputs);
      // Added only after its own inputs are chosen, so a LUT reads earlier LUTs but no later ones.
      // Apart from self-feeding, this rules out loops made of LUTs alone.
      signals.push_back(out);
    }
    outputs.push_back(out);
    if (shape.with_densities) {
      builder.density(out, std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
    }
  }
  for (int i = 0; i < shape.num_inputs && shape.with_densities; ++i) {
    builder.density("i" + std::to_string(i),
                    std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
  }
  // A clock made by logic drives clock pins only, never a LUT input.
  for (int c = 0; c < shape.num_logic_clocks; ++c) {
    builder.lut("gclk" + std::to_string(c), {signals[uniform(rng, 0, int(signals.size()) - 1)]});
  }
  // Each block name occurs once in the list, so taking a prefix after the shuffle gives no net two
  // output pads.
  std::shuffle(outputs.begin(), outputs.end(), rng);
  for (int o = 0; o < shape.num_outputs && o < int(outputs.size()); ++o)
    builder.output(outputs[o]);
  return builder.build();
}

Options random_options(int lut_size, std::mt19937& rng) {
  Options options;
  options.blif_file = "rand.blif";
  options.outputs.net_file = "rand.net";
  options.arch.lut_size = lut_size;
  options.arch.cluster_size = uniform(rng, 1, 8);
  options.arch.inputs_per_cluster = uniform(rng, lut_size, options.arch.cluster_size * lut_size);
  if (chance(rng, 0.2))
    options.arch.inputs_per_cluster = lut_size;
  // Comes second, so the upper end wins when both draws succeed.
  if (chance(rng, 0.2))
    options.arch.inputs_per_cluster = options.arch.cluster_size * lut_size;
  options.arch.clocks_per_cluster = uniform(rng, 1, options.arch.cluster_size);
  options.arch.global_clocks = chance(rng, 0.6);
  options.arch.muxes_to_cluster_output_pins = chance(rng, 0.3);
  options.cluster.hill_climbing = chance(rng, 0.7);
  options.cluster.timing_driven = chance(rng, 0.6);
  options.cluster.seed = static_cast<SeedRule>(uniform(rng, 0, 2));
  options.cluster.alpha = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  // Half the sets recompute after 1 to 12 blocks. The other half use 32000, far above the 90 logic
  // blocks random_shape draws at most.
  options.cluster.recompute_timing_after = chance(rng, 0.5) ? uniform(rng, 1, 12) : 32000;
  options.delays.block_delay = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  options.delays.intra_cluster_net_delay = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  options.delays.inter_cluster_net_delay = std::uniform_real_distribution<float>(0.0f, 2.0f)(rng);
  options.cluster.allow_unrelated_clustering = chance(rng, 0.6);
  options.cluster.allow_early_exit = chance(rng, 0.4);
  options.cluster.connection_driven = chance(rng, 0.3);
  options.cluster.power_driven = chance(rng, 0.6);
  options.outputs.function_out = chance(rng, 0.3) ? "rand.fun" : "";
  // Marks the pin count as chosen explicitly, since the command line otherwise derives it from
  // cluster_size and lut_size.
  options.inputs_per_cluster_given = true;
  std::ostringstream out, err;
  Console console{out, err};
  apply_option_rules(options, console);
  return options;
}

} // namespace ploxen::test

/*
 * Draws one option set from the caller's generator, field by field, then runs apply_option_rules
 * over the complete set before returning it. All draws share one engine in a fixed order, so
 * adding, removing or moving a draw changes what the later ones yield for the same seed.
 */
#include "random_cluster_options.h"

#include <sstream>

#include "support/random_netlist.h"

namespace ploxen::test {

Options random_options(int lut_size, std::mt19937& rng) {
  Options options;
  options.blif_file = "rand.blif";
  options.outputs.net_file = "rand.net";
  options.lut_size = lut_size;
  options.arch.cluster_size = uniform(rng, 1, 8);
  // Stays within the bounds the command line accepts. With lut_size 4 and cluster size 3, the draw
  // lies between 4 and 12 pins, which is why cluster_size has to be drawn first.
  options.arch.inputs_per_cluster = uniform(rng, lut_size, options.arch.cluster_size * lut_size);
  if (chance(rng, 0.2))
    options.arch.inputs_per_cluster = lut_size;
  if (chance(rng, 0.2))
    options.arch.inputs_per_cluster = options.arch.cluster_size * lut_size;
  options.arch.clocks_per_cluster = uniform(rng, 1, options.arch.cluster_size);
  options.arch.global_clocks = chance(rng, 0.6);
  options.arch.muxes_to_cluster_output_pins = chance(rng, 0.3);
  options.cluster.hill_climbing = chance(rng, 0.7);
  options.cluster.timing_driven = chance(rng, 0.6);
  options.cluster.seed = static_cast<SeedRule>(uniform(rng, 0, 2));
  options.cluster.alpha = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  options.cluster.recompute_timing_after = chance(rng, 0.5) ? uniform(rng, 1, 12) : 32000;
  options.delays.block_delay = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  options.delays.intra_cluster_net_delay = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  options.delays.inter_cluster_net_delay = std::uniform_real_distribution<float>(0.0f, 2.0f)(rng);
  options.cluster.allow_unrelated_clustering = chance(rng, 0.6);
  options.cluster.allow_early_exit = chance(rng, 0.4);
  options.cluster.connection_driven = chance(rng, 0.3);
  options.cluster.power_driven = chance(rng, 0.6);
  options.outputs.function_out = chance(rng, 0.3) ? "rand.fun" : "";
  options.inputs_per_cluster_given = true;
  // Text printed by the option rules goes to these local streams and is dropped on return.
  std::ostringstream out, err;
  Console console{out, err};
  apply_option_rules(options, console);
  return options;
}

} // namespace ploxen::test

/*
 * Draws a random command line together with the architecture it describes, so that the result can
 * be checked against the same limits. The base options are set first, then either the clustering
 * options or the switch that turns clustering off. All randomness comes from the caller's
 * generator, so adding, removing or moving a draw changes what a given seed produces.
 */
#include "random_options.h"

#include <algorithm>
#include <cstdio>

namespace ploxen::test {

namespace {

// Both ends are included, so hi must not be below lo.
int pick(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}
bool chance(std::mt19937& rng, double p) {
  return std::bernoulli_distribution(p)(rng);
}
const char* on_off(bool on) {
  return on ? "on" : "off";
}

// Rounding to three decimals can reach hi itself: 0.9996 is passed as 1.000.
std::string real(std::mt19937& rng, double lo, double hi) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", std::uniform_real_distribution<double>(lo, hi)(rng));
  return text;
}

void add(std::vector<std::string>& args, const std::string& option, const std::string& value) {
  args.push_back(option);
  args.push_back(value);
}

void add_clustering_options(RandomRun& run, std::mt19937& rng) {
  NetFileArchitecture& a = run.arch;
  std::vector<std::string>& args = run.args;
  a.cluster_size = chance(rng, 0.1) ? 1 : pick(rng, 2, 10);
  // Tight input limits are where hill climbing overruns and must win inputs back.
  const int most_inputs = a.cluster_size * a.lut_size;
  // The limit stays between one LUT's inputs and the most the cluster could use. With 4-input LUTs
  // and cluster size 3 the tight branch gives 4 or 5 and the other 4 to 12; with cluster size 1,
  // min brings a 5 back to 4.
  a.inputs_per_cluster = chance(rng, 0.3) ? std::min(most_inputs, a.lut_size + pick(rng, 0, 1))
                                          : pick(rng, a.lut_size, most_inputs);
  // A block has at most one clock, so more clocks than blocks would never be needed.
  a.clocks_per_cluster = pick(rng, 1, a.cluster_size);
  a.muxes_to_cluster_output_pins = chance(rng, 0.3);
  add(args, "-cluster_size", std::to_string(a.cluster_size));
  // Left out, the input count defaults to its maximum.
  if (a.inputs_per_cluster != a.cluster_size * a.lut_size || chance(rng, 0.5))
    add(args, "-inputs_per_cluster", std::to_string(a.inputs_per_cluster));
  add(args, "-clocks_per_cluster", std::to_string(a.clocks_per_cluster));
  add(args, "-muxes_to_cluster_output_pins", on_off(a.muxes_to_cluster_output_pins));

  const bool timing = chance(rng, 0.7);
  add(args, "-timing_driven", on_off(timing));
  add(args, "-power_driven", on_off(chance(rng, 0.6)));
  add(args, "-connection_driven", on_off(chance(rng, 0.4)));
  add(args, "-hill_climbing", on_off(chance(rng, 0.6)));
  add(args, "-allow_unrelated_clustering", on_off(chance(rng, 0.7)));
  add(args, "-allow_early_exit", on_off(chance(rng, 0.3)));
  static const char* seeds[] = {"timing", "max_inputs", "power"};
  add(args, "-cluster_seed", seeds[pick(rng, 0, 2)]);
  add(args, "-alpha", real(rng, 0.0, 1.0));
  if (chance(rng, 0.3))
    add(args, "-beta", real(rng, 0.0, 2.0));
  // These options are passed only with timing on, and the three delays come together or not at
  // all.
  if (timing) {
    add(args, "-recompute_timing_after",
        std::to_string(chance(rng, 0.5) ? pick(rng, 1, 20) : 32000));
    if (chance(rng, 0.5)) {
      add(args, "-block_delay", real(rng, 0.0, 2.0));
      add(args, "-intra_cluster_net_delay", real(rng, 0.0, 1.0));
      add(args, "-inter_cluster_net_delay", real(rng, 0.0, 3.0));
    }
  }
}

} // namespace

RandomRun random_run(int lut_size, bool clustered, std::mt19937& rng) {
  RandomRun run;
  NetFileArchitecture& a = run.arch;
  a.lut_size = lut_size;
  a.clustered = clustered;
  // Fits a lone logic block, and cluster_size keeps its default of 1; a clustered run overwrites
  // both.
  a.inputs_per_cluster = lut_size;
  a.global_clocks = chance(rng, 0.6);
  add(run.args, "-lut_size", std::to_string(lut_size));
  add(run.args, "-global_clocks", on_off(a.global_clocks));
  if (clustered)
    add_clustering_options(run, rng);
  else
    run.args.push_back("-no_clustering");
  run.with_activity = chance(rng, 0.5);
  // The input name must match the activity file that expect_sound_run writes.
  if (run.with_activity) {
    add(run.args, "-activity_in", "circuit.act");
    add(run.args, "-activity_out", "circuit.ac2");
  }
  if (chance(rng, 0.5))
    add(run.args, "-function_out", "circuit.fun");
  return run;
}

} // namespace ploxen::test

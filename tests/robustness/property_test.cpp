// Whole runs on random valid netlists under random option sets, and on a few real netlists.
// The seeds are fixed so that a failure names the case that reproduces it.
#include <gtest/gtest.h>

#include <filesystem>

#include "sound_run.h"
#include "support/random_blif.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

void run_random_case(int seed, bool clustered) {
  std::mt19937 rng(seed);
  const int lut_size = std::uniform_int_distribution<int>(2, 7)(rng);
  const RandomBlif blif = random_blif(random_blif_shape(lut_size, rng), rng);
  const RandomRun run = random_run(lut_size, clustered, rng);
  expect_sound_run({blif.blif, blif.activity}, run,
                   (clustered ? "clustered-seed" : "unclustered-seed") + std::to_string(seed));
}

class RandomNetlist : public ::testing::TestWithParam<int> {};

TEST_P(RandomNetlist, WithoutClustering) {
  run_random_case(GetParam(), false);
}

TEST_P(RandomNetlist, Clustered) {
  run_random_case(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomNetlist, ::testing::Range(1, 201),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

// Real mapped circuits: wide fanouts and structures that the generator does not make.
class RealNetlist : public ::testing::TestWithParam<const char*> {};

TEST_P(RealNetlist, ClusteredUnderRandomOptions) {
  const fs::path blif = benchmarks_dir() / (std::string(GetParam()) + ".blif");
  const fs::path act = benchmarks_dir() / (std::string(GetParam()) + ".act");
  SKIP_WITHOUT_BENCHMARKS(blif.filename().string(), act.filename().string());
  const int lut_size = GetParam()[std::string(GetParam()).size() - 1] - '0';
  const NetlistCase netlist{read_file(blif), read_file(act)};
  for (int seed = 1; seed <= 3; ++seed) {
    std::mt19937 rng(seed);
    expect_sound_run(netlist, random_run(lut_size, true, rng),
                     std::string(GetParam()) + "-seed" + std::to_string(seed));
  }
}

INSTANTIATE_TEST_SUITE_P(Benchmarks, RealNetlist, ::testing::Values("b13_k4", "b14_k6"),
                         [](const auto& info) { return case_name(info.param); });

} // namespace
} // namespace ploxen::test

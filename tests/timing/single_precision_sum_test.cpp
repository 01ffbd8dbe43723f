// The running sum of two increments in single precision, stepped in whole spacings, against the
// sum rounded step by step.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "timing/single_precision_sum.h"

namespace ploxen::test {
namespace {

// Increments of every kind the delays can give: sums of two floats, dyadic values that round
// exactly halfway, zero, negative, tiny and huge ones.
double pick_increment(std::mt19937_64& rng) {
  switch (rng() % 7) {
  case 0:
    return 0.0;
  case 1:
    return static_cast<double>(static_cast<float>(rng() % 1000 / 100.0)) +
           static_cast<float>(rng() % 100 / 10.0);
  case 2:
    return std::ldexp(static_cast<double>(rng() % 64), -static_cast<int>(rng() % 30));
  case 3:
    return -static_cast<double>(rng() % 10) / 7.0;
  case 4:
    return static_cast<double>(rng() % 3) * 0.5 + std::ldexp(1.0, -static_cast<int>(rng() % 40));
  case 5:
    return 1.0 / static_cast<double>(1 + rng() % 1000);
  default:
    return std::ldexp(static_cast<double>(rng() % 1000), static_cast<int>(rng() % 20));
  }
}

TEST(SinglePrecisionSum, MatchesStepByStepRounding) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 20000; ++round) {
    const double increment[2] = {pick_increment(rng), pick_increment(rng)};
    SinglePrecisionSum<2> sum(increment);
    float literal = 0.0f;
    const int steps = static_cast<int>(rng() % 3000);
    const int bias = static_cast<int>(rng() % 101);
    for (int i = 0; i < steps; ++i) {
      const int which = static_cast<int>(rng() % 100) < bias;
      sum.add(which);
      literal = static_cast<float>(static_cast<double>(literal) + increment[which]);
      ASSERT_EQ(std::bit_cast<uint32_t>(sum.value()), std::bit_cast<uint32_t>(literal))
          << "round " << round << " step " << i << " increments " << increment[0] << " "
          << increment[1];
    }
  }
}

// A long sum of the default delays climbs through many powers of two.
TEST(SinglePrecisionSum, LongSumOfDefaultDelays) {
  const double increment[2] = {static_cast<double>(0.1f) + 1.0f, static_cast<double>(0.1f) + 0.1f};
  SinglePrecisionSum<2> sum(increment);
  float literal = 0.0f;
  std::mt19937 rng(3);
  for (int i = 0; i < 3000000; ++i) {
    const int which = rng() % 3 == 0;
    sum.add(which);
    literal = static_cast<float>(static_cast<double>(literal) + increment[which]);
  }
  EXPECT_EQ(std::bit_cast<uint32_t>(sum.value()), std::bit_cast<uint32_t>(literal));
}

} // namespace
} // namespace ploxen::test

// A single-precision running sum of a few fixed double increments, each step rounded exactly as
// `sum = static_cast<float>(static_cast<double>(sum) + increment)`.
//
// The forward pass sums a delay for every connection, hundreds of thousands of steps whose
// float-double-float round trip would otherwise form one long chain of dependent conversions.
// Between two powers of two, positive floats are evenly spaced and their bit patterns count the
// spacing, so a step that stays below the next power of two adds a whole number of spacings that
// depends only on the increment: it is found once per power of two, by doing the step for real
// at the bottom of the range, and then added to the bit pattern. Steps that would reach the next
// power of two, halfway cases (where the rounding would depend on the sum's last bit), negative
// or non-finite values and sums below the normal range are all done literally.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace ploxen {

template <int N> class SinglePrecisionSum {
public:
  explicit SinglePrecisionSum(const double (&increments)[N]) {
    std::copy(increments, increments + N, increment_);
    std::fill(limit_, limit_ + N, int64_t{-1});
  }

  void add(int which) {
    if (static_cast<int64_t>(bits_) <= limit_[which]) {
      bits_ += step_[which];
      return;
    }
    add_literally(which);
  }
  // Adds `count[i]` steps by increment i at once, in any order, when they all stay below the
  // next power of two, each by its whole number of spacings; false (nothing added) otherwise.
  bool add_many(const int64_t (&count)[N]) {
    int64_t end = bits_;
    for (int which = 0; which < N; ++which) {
      if (count[which] == 0)
        continue;
      if (limit_[which] < 0)
        return false;
      end += count[which] * step_[which];
    }
    if (end >= static_cast<int64_t>(prepared_exponent_ + 1) << kMantissaBits)
      return false;
    bits_ = static_cast<uint32_t>(end);
    return true;
  }
  float value() const { return std::bit_cast<float>(bits_); }

private:
  static constexpr int kMantissaBits = 23;

  static uint32_t exponent_of(uint32_t bits) { return bits >> kMantissaBits; }

  void add_literally(int which) {
    const float sum = static_cast<float>(static_cast<double>(value()) + increment_[which]);
    bits_ = std::bit_cast<uint32_t>(sum);
    if (exponent_of(bits_) != prepared_exponent_)
      prepare();
  }

  // Finds, for the range of the current sum, the spacings each increment adds.
  void prepare() {
    prepared_exponent_ = exponent_of(bits_);
    std::fill(limit_, limit_ + N, int64_t{-1});
    const float sum = value();
    if (!(sum > 0.0f) || !std::isnormal(sum))
      return;
    const uint32_t bottom = prepared_exponent_ << kMantissaBits;
    const uint32_t top = (prepared_exponent_ + 1) << kMantissaBits;
    for (int which = 0; which < N; ++which) {
      const double increment = increment_[which];
      if (!(increment >= 0.0) || !std::isfinite(increment))
        continue;
      const uint32_t even = literal_step(bottom, increment);
      const uint32_t odd = literal_step(bottom + 1, increment);
      if (even >= top || odd >= top || even - bottom != odd - (bottom + 1))
        continue;
      step_[which] = even - bottom;
      limit_[which] = static_cast<int64_t>(top) - 1 - step_[which];
    }
  }

  static uint32_t literal_step(uint32_t bits, double increment) {
    const double sum = static_cast<double>(std::bit_cast<float>(bits)) + increment;
    return std::bit_cast<uint32_t>(static_cast<float>(sum));
  }

  double increment_[N];
  uint32_t bits_ = 0; // +0.0f
  // A step by increment i may be added to the bits while they are at most limit_[i].
  int64_t limit_[N];
  uint32_t step_[N] = {};
  uint32_t prepared_exponent_ = 0;
};

} // namespace ploxen

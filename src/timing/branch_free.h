// Choices written as arithmetic. The conditions in the timing passes follow the data (which of two
// arrivals is later, whether two lie within the tolerance), so a jump would be guessed wrong
// often, and the compiler turns plain conditional expressions into jumps.
#pragma once

#include <bit>
#include <cstdint>

namespace ploxen {

inline int choose(bool condition, int when_true, int when_false) {
  const uint32_t mask = 0u - static_cast<uint32_t>(condition);
  const uint32_t t = static_cast<uint32_t>(when_true), f = static_cast<uint32_t>(when_false);
  return static_cast<int>(f + ((t - f) & mask));
}

inline float zero_if(bool condition, float value) {
  const uint32_t keep = static_cast<uint32_t>(condition) - 1u;
  return std::bit_cast<float>(std::bit_cast<uint32_t>(value) & keep);
}

} // namespace ploxen

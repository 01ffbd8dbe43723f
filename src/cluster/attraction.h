// What attraction reads and writes of one block, side by side in one record of 32 bytes, two to
// a cache line: every addition to a cluster tests and updates it for every block it reaches, so
// the record is kept this small (a larger one costs measurably on large netlists). `own` is the
// room a gain mode has for a partial value of its own.
#pragma once

#include <cstdint>

namespace ploxen {

// `sharinggain` / `hillgain` of a block that is not marked in the cluster under construction.
// It lies below the start value of every best-value search, so such a block never wins on it.
constexpr int NOT_MARKED = -10000;

struct alignas(32) Attraction {
  // Bits of `flags`.
  // On some net that has been entered lazily in this run: only such a block can be a lazy sink,
  // so the others need not look for their pin on the lazy net.
  static constexpr uint8_t kOnLazyNet = 2;

  long long mark_order = 0;         // where the literal list of marked blocks would hold it
  float gain = 0.0f;                // the partial values combined by the run's gain mode
  float lengthgain = 0.0f;          // highest criticality of a connection to a member
  float powergain = 0.0f;           // weighted transition densities of the shared nets
  float own = 0.0f;                 // the gain mode's own partial value (0 for a mode without one)
  int connectiongain = 0;           // connections to members
  int16_t sharinggain = NOT_MARKED; // at most the block's pins when marked
  int8_t num_ext_inputs = 0;        // at most a LUT's inputs
  uint8_t flags = 0;
};
static_assert(sizeof(Attraction) == 32);

} // namespace ploxen

// Who drives each net: a primary input, a LUT or a latch. A net with two drivers is an error;
// the names $false, $true and $undef without a driver are yosys's constants (write_blif -impltf).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "prep/design.h"
#include "prep/prep_params.h"
#include "support/console.h"

namespace ploxen::prep {

enum class DriverKind : uint8_t { none, input, lut, latch };

struct DriverRef {
  DriverKind kind = DriverKind::none;
  uint32_t index = 0;
};

// The driver of every net among the inputs and the LUTs and latches not removed.
std::vector<DriverRef> find_drivers(const BlifModel& n, const std::string& file, Console& console);

// 0 or 1 for yosys's constant names, also inside a flattened instance (PATH.$true); else -1.
int implicit_constant(std::string_view name);

// Gives $false/$undef (0) and $true (1), also inside flattened instances, a constant LUT where
// they have no driver.
void add_implicit_constants(BlifModel& n, std::vector<DriverRef>& drivers, PrepStats& stats);

} // namespace ploxen::prep

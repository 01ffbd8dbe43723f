// Form: every record names something of the design, every pad and logic block of the design is
// there exactly once, the global nets are the clock nets.
#pragma once

#include "check/check_context.h"

namespace ploxen::check {

FileBinding bind_records(const CheckContext& context);

} // namespace ploxen::check

// The lines printed after a check: what was checked and how full the clusters are.
#pragma once

#include <ostream>

#include "check/check_params.h"

namespace ploxen::check {

void print_summary(const CheckParams& params, const CheckStats& stats, std::ostream& out);

} // namespace ploxen::check

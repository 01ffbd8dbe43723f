// Connectivity: every net connects exactly the driver and sinks (block and pin) that it has in
// the packed design, whether through cluster pins or local ble_<n> connections.
#pragma once

#include "check/check_context.h"

namespace ploxen::check {

void check_connectivity(const CheckContext& context, const FileBinding& binding,
                        const Connections& connections);

} // namespace ploxen::check

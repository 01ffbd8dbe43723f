// The ".clb" record of one cluster whose pins have been assigned.
#pragma once

#include <span>

#include "netlist/netlist.h"
#include "output/cluster_pins.h"
#include "output/token_writer.h"
#include "support/console.h"
#include "support/file_io.h"

namespace ploxen {

// The header named after BLE 0, the pin line, one subblock line per BLE and an empty line.
// With `muxes_to_outputs` a BLE whose output pin was dropped shows "open" as its output.
void write_cluster_record(OutputFile& file, TokenWriter& tokens, const Netlist& netlist,
                          std::span<const int> members, const ClusterPinLayout& layout,
                          const ClusterPins& pins, bool muxes_to_outputs, Console& console);

} // namespace ploxen

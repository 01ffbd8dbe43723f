// Per-net detour metrics, written once per clustering run under "outp/".
#pragma once

#include <string>

#include "netlist/netlist.h"
#include "support/file_io.h"

namespace ploxen {

// "outp/" + the netlist file name up to its first "." (the whole name when it has none).
std::string metric_file_base(const std::string& blif_file);

// Computes the detour distance of every qualifying net; writes the distance file `fp` and the
// search-limit file `fp1`.
void write_net_metrics(const Netlist& netlist, OutputFile& fp, OutputFile& fp1);

} // namespace ploxen

// Per-net detour metrics, written once per clustering run under "outp/".
#pragma once

#include <string>

#include "netlist/netlist.h"
#include "support/file_io.h"

namespace ploxen {

// Where the metric files go below "outp/", without their suffix: the netlist file's path with
// its "." and ".." components and any leading "/" dropped, and its last component cut at its
// first "." (whole when it has none). "examples/counter3.blif" gives "examples/counter3",
// "/tmp/x.k4.blif" gives "tmp/x", "../y/x.blif" gives "y/x".
std::string metric_file_base(const std::string& netlist_path);

// Computes the detour distance of every qualifying net; writes the distance file `fp` and the
// search-limit file `fp1`.
void write_net_metrics(const Netlist& netlist, OutputFile& fp, OutputFile& fp1);

} // namespace ploxen

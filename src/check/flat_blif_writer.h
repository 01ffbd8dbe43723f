// -blif_out: the checked design as a flat BLIF netlist, built from what the ".net" file connects,
// so that an equivalence checker can compare it with the BLIF it was packed from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/check_context.h"

namespace ploxen::check {

// Input and output pads keep their net names, and every flip-flop its output net's name, so the
// two netlists' inputs, outputs and latches match by name. LUT covers come from `tables` where it
// holds a table for the block, otherwise from the design. The file appears complete or not at
// all (see publish_files): "Error:  could not write file %s.\n" and status 1 when it cannot.
void write_flat_blif(const CheckContext& context, const FileBinding& binding,
                     const Connections& connections, const std::vector<std::string_view>& tables,
                     const std::string& path, Console& console);

} // namespace ploxen::check

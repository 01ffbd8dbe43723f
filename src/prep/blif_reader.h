// Reads BLIF as ABC, yosys and other writers produce it: every model of the file, with its
// ports, covers (as truth tables), latches, .subckt instances and .conn buffers. Annotations are
// counted and dropped; constructs that cannot become a LUT netlist end the run with an error.
#pragma once

#include <string>

#include "prep/design.h"
#include "prep/prep_params.h"
#include "support/console.h"

namespace ploxen::prep {

// Reads the text (taken over by the design) of the file named file_name.
void read_blif_text(Design& d, std::string text, const std::string& file_name, Console& console,
                    PrepStats& stats);

// Reads the file; an unreadable file is an error.
void read_blif_file(Design& d, const std::string& file_name, Console& console, PrepStats& stats);

} // namespace ploxen::prep

// Reading an input file whole, in one piece when its size is known.
#pragma once

#include <string>

#include "support/console.h"
#include "support/file_io.h"

namespace ploxen::check {

// A file that cannot be opened or read ends the check with "Error opening file %s for r
// access.\n", as ploxen's own inputs do. Reading stops after the first line longer than
// kLongestToolLine or holding a NUL byte, which the file's reader then rejects.
std::string read_text_file(const std::string& path, Console& console);

} // namespace ploxen::check

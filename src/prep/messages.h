// Errors and warnings of ploxen-prep. Every error names the file, the line where there is one,
// what is wrong and what to do; it is printed on the error stream and ends the run with status 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/console.h"

namespace ploxen::prep {

// "ploxen-prep: error: FILE:LINE: WHAT" (no ":LINE" when line is 0), then the hint lines.
[[noreturn]] void prep_error(Console& console, const std::string& file, int line,
                             const std::string& what, const std::string& hint = "");

// A list of findings of one kind, at most `shown` of them, then "... and N more".
std::string list_findings(const std::vector<std::string>& findings, size_t shown = 20);

void prep_warning(Console& console, const std::string& text);

// "ploxen-prep: warning: TEXT" on the error stream: for what a script that keeps only standard
// output must not lose (the netlist behaves otherwise than the design may).
void prep_error_stream_warning(Console& console, const std::string& text);

// The name in single quotes, as messages show names.
std::string quote(std::string_view name);

} // namespace ploxen::prep

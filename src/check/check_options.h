// ploxen-check's command line, in ploxen's style and with ploxen's defaults.
#pragma once

#include <string>
#include <vector>

#include "check/check_params.h"
#include "support/console.h"

namespace ploxen::check {

constexpr int EXIT_USAGE = 2;

// args[0] is the program name, args[1] and args[2] the two files, options after them. An error
// prints its message and the usage on `console.out` and throws RunError(EXIT_USAGE).
CheckParams parse_check_command_line(const std::vector<std::string>& args, Console& console);

void print_check_usage(Console& console);
// `ploxen-check --help`: every option with its meaning and default.
void print_check_help(Console& console);

} // namespace ploxen::check

// The option lists of the programs' --help texts, and the hints that point a mistyped command
// line to the options of those lists.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ploxen {

struct OptionHelp {
  const char* option;  // the option word with its value, as typed: "-lut_size <int>"
  const char* meaning; // one line, ending with the default: "LUT inputs, 2..7 (default 4)"
};

// Each option on a line of its own, indented by 2, and its meaning on the next, indented by 6,
// so that a meaning of up to 73 characters stays within 79 columns, however long the option.
void print_option_list(std::ostream& out, std::span<const OptionHelp> options);

// The words a user types for an entry: "-lut_size" of "-lut_size <int>", both of "-h, --help".
std::vector<std::string_view> option_words(const OptionHelp& entry);

// The option of the list a mistyped word most likely meant: the same letters but for case,
// dashes and underscores ("--cluster_size", "-clustersize"), the only option it begins
// ("-inputs"), or one within two typing slips ("-clusetr_size"); empty when none is that close.
std::string nearest_option(std::string_view word, std::span<const OptionHelp> options);

// Where a program's first two arguments are files and the options follow them: the "Hint:  "
// line for args[index], a word that is no option. `synopsis` is the command's form,
// "ploxen input.blif output.net [options]"; its first word names the program.
std::string unrecognized_option_hint(const std::vector<std::string>& args, size_t index,
                                     std::span<const OptionHelp> options,
                                     std::string_view synopsis);

} // namespace ploxen

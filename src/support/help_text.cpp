/*
 * Writes a program's options to a stream, two lines for each entry.
 */
#include "support/help_text.h"

namespace ploxen {

void print_option_list(std::ostream& out, std::span<const OptionHelp> options) {
  for (const OptionHelp& o : options)
    out << "  " << o.option << "\n      " << o.meaning << "\n";
}

} // namespace ploxen

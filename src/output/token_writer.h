// Lines of blank-separated tokens ("pinlist:" and "subblock:" lines) that wrap before column 78.
#pragma once

#include <string_view>

#include "netlist/netlist.h"
#include "support/console.h"
#include "support/file_io.h"

namespace ploxen {

// Tarnel reads lines of at most 78 columns; longer token lists continue after a backslash.
constexpr int kMaxLineLength = 78;

class TokenWriter {
public:
  TokenWriter(OutputFile& file, const Netlist& netlist, Console& console)
      : file_(file), netlist_(netlist), console_(console) {}

  // Writes the keyword and its blank ("pinlist: ", "subblock: ") and starts counting columns.
  void start_line(std::string_view keyword_and_blank);
  // Ends the line of tokens with `ending` ("\n", or "\n\n" to leave an empty line after it).
  void end_line(std::string_view ending) { file_.write(ending); }

  // The text and one blank, on a continuation line if it would pass column 78.
  void print_string(std::string_view text);
  // "open" for OPEN, else the net's name.
  void print_net_name(int net);
  // "open" for -1, else the number.
  void print_net_number(int number);

private:
  OutputFile& file_;
  const Netlist& netlist_;
  Console& console_;
  int column_ = 1; // 1-based column of the next character on the current line
};

} // namespace ploxen

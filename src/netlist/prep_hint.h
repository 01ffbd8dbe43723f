// What to tell a user whose netlist the reader refused: many netlists that ABC and yosys write
// fail here only for a construct that ploxen-prep rewrites (hierarchy, yosys's constants, short
// latches, long lines, dead logic...), and the reader's own message does not say so.
#pragma once

#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "netlist/blif_parser.h"
#include "support/console.h"

namespace ploxen {

// The first construct of the text, in line order, that the reader does not take as ABC would
// but ploxen-prep rewrites, said as "line 12 has .subckt"; none for a text holding a NUL byte,
// which ploxen-prep refuses too.
std::optional<std::string> find_prep_construct(std::string_view text);

// A net that a LUT or latch drives and nothing reads: the reader's "no fanout" finding, which
// ploxen-prep removes with the dead logic behind it. Said as "net x drives nothing".
std::optional<std::string> find_dead_logic(const BlifContents& contents);

// Standard output as the reader writes it, passed on unchanged to `target`, remembering whether
// the last line written is still open. Some of the reader's messages end without a newline, and
// where standard output and standard error share a terminal the hint would continue that line.
class LineWatchingStream : public std::ostream {
public:
  explicit LineWatchingStream(std::ostream& target);
  bool line_open() const { return buffer_.line_open; }

private:
  struct Buffer : std::streambuf {
    explicit Buffer(std::ostream& target) : target(target) {}
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;
    std::ostream& target;
    bool line_open = false;
  };
  Buffer buffer_;
};

// The one line on standard error that names ploxen-prep, the reason and the command to run; it
// starts with a newline when the reader left a line of standard output open.
void point_to_prep(const std::string& reason, std::string_view netlist_file, bool line_open,
                   Console& console);

} // namespace ploxen

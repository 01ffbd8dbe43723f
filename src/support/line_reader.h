// Line-by-line reading of the text input formats (netlists, activity files) held in memory.
//
// Every line must fit a 300-byte buffer together with its newline and the terminating NUL, so a
// line holds at most 298 characters; anything else (a longer line, a last line without newline, a
// NUL byte) ends the run. A '#' starts a comment that runs to the end of the line, and a line
// ending in a backslash is continued on the next one for the tokenizer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/console.h"

namespace ploxen {

class LineReader {
public:
  // Reads over the bytes of a whole file; the bytes must outlive the reader. The line number
  // starts at 0, so after a read it is the 1-based number of the line just read.
  LineReader(std::string_view text, Console& console);

  // Reads the next line; false at the end of the file. The line number rises on every call,
  // the one that finds the end of the file included. Ends the run on a line that does not fit.
  bool next_line();

  // Tokens are separated by blanks, tabs and newlines. The returned views point into the text
  // itself (a token never spans a line), so they stay valid as long as the text does; an empty
  // view means there is no further token.
  //
  // first_token starts over at the beginning of the current line. Both it and next_token carry
  // on into the following lines while the line just exhausted was continued.
  std::string_view first_token();
  std::string_view next_token();
  // The same without following continuations: the current line only.
  std::string_view first_token_in_line();
  std::string_view next_token_in_line();

  // Skips whatever tokens are left of the current line and of all its continuation lines.
  void skip_rest_of_line();

  int line_number() const { return line_number_; }
  // True when the current line ended with a backslash continuation.
  bool continued() const { return continued_; }
  // The current line without its comment; a continuation backslash has become the newline.
  // Valid until the next line is read.
  std::string_view line() const { return line_; }

  static constexpr size_t kBufferSize = 300;

private:
  [[noreturn]] void line_does_not_fit();

  std::string_view text_;
  Console& console_;
  size_t position_ = 0;
  int line_number_ = 0;
  bool continued_ = false;
  // A view of the text, or of `joined_` for a continued line, whose backslash has been replaced.
  // Lines are not copied otherwise: a netlist is millions of them.
  std::string_view line_;
  std::string joined_;
  size_t line_start_ = 0; // where line_ starts in the text
  size_t token_position_ = 0;
};

} // namespace ploxen

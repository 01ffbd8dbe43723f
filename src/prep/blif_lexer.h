// Splits BLIF text into logical lines of tokens: '#' starts a comment that runs to the end of its
// line, a backslash that ends a line (after the comment is cut) continues it on the next one,
// tokens are separated by blanks, tabs, carriage returns, form feeds and vertical tabs, and a
// last line without a newline counts like any other. A physical line may hold at most
// MAX_INPUT_LINE characters and no NUL byte, comment included.
#pragma once

#include <string_view>
#include <vector>

#include "support/file_io.h"

namespace ploxen::prep {

constexpr size_t MAX_INPUT_LINE = kLongestToolLine;

class BlifLexer {
public:
  explicit BlifLexer(std::string_view text) : text_(text) {}

  // Reads the next logical line that holds a token, or one that holds a NUL byte or is too long;
  // false at the end of the text.
  bool next();
  const std::vector<std::string_view>& tokens() const { return tokens_; }
  int line() const { return first_line_; } // 1-based line where the logical line starts
  // Line of a NUL byte met by the last next(), 0 if none.
  int nul_line() const { return nul_line_; }
  // Line longer than MAX_INPUT_LINE met by the last next(), 0 if none.
  int long_line() const { return long_line_; }

private:
  // Adds the tokens of one physical line; true if the line is continued.
  bool read_physical_line();

  std::string_view text_;
  size_t position_ = 0;
  int physical_line_ = 0;
  int first_line_ = 0;
  int nul_line_ = 0;
  int long_line_ = 0;
  std::vector<std::string_view> tokens_;
};

} // namespace ploxen::prep

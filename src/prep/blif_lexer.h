// Splits BLIF text into logical lines of tokens: '#' starts a comment that runs to the end of its
// line, a backslash that ends a line (after the comment is cut) continues it on the next one,
// tokens are separated by blanks, tabs, carriage returns, form feeds and vertical tabs, and a
// last line without a newline counts like any other.
#pragma once

#include <string_view>
#include <vector>

namespace ploxen::prep {

class BlifLexer {
public:
  explicit BlifLexer(std::string_view text) : text_(text) {}

  // Reads the next logical line that holds a token; false at the end of the text.
  bool next();
  const std::vector<std::string_view>& tokens() const { return tokens_; }
  int line() const { return first_line_; } // 1-based line where the logical line starts
  // Line of a NUL byte met by the last next(), 0 if none.
  int nul_line() const { return nul_line_; }

private:
  // Adds the tokens of one physical line; true if the line is continued.
  bool read_physical_line();

  std::string_view text_;
  size_t position_ = 0;
  int physical_line_ = 0;
  int first_line_ = 0;
  int nul_line_ = 0;
  std::vector<std::string_view> tokens_;
};

} // namespace ploxen::prep

/*
 * Cuts the text into tokens that are views into it, so the text must outlive them, and each next()
 * discards the previous list. next() joins physical lines while read_physical_line reports a
 * continuation. NUL bytes and overlong lines are only recorded, for the caller to judge.
 */
#include "prep/blif_lexer.h"

#include <cstring>

namespace ploxen::prep {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

bool BlifLexer::read_physical_line() {
  ++physical_line_;
  const char* begin = text_.data() + position_;
  const size_t rest = text_.size() - position_;
  const char* newline = static_cast<const char*>(std::memchr(begin, '\n', rest));
  const size_t length = newline ? static_cast<size_t>(newline - begin) : rest;
  position_ += newline ? length + 1 : length;

  std::string_view line(begin, length);
  if (nul_line_ == 0 && std::memchr(begin, '\0', length) != nullptr)
    nul_line_ = physical_line_;
  if (long_line_ == 0 && length > MAX_INPUT_LINE)
    long_line_ = physical_line_;
  if (const size_t hash = line.find('#'); hash != std::string_view::npos)
    line = line.substr(0, hash);
  size_t end = line.size();
  // Trailing blanks go first, including the carriage return of a CRLF ending, so that a backslash
  // before them still continues the line.
  while (end > 0 && is_blank(line[end - 1]))
    --end;
  const bool continued = end > 0 && line[end - 1] == '\\';
  if (continued)
    --end;
  size_t i = 0;
  while (i < end) {
    while (i < end && is_blank(line[i]))
      ++i;
    const size_t start = i;
    while (i < end && !is_blank(line[i]))
      ++i;
    if (i > start)
      tokens_.push_back(line.substr(start, i - start));
  }
  return continued;
}

bool BlifLexer::next() {
  tokens_.clear();
  nul_line_ = 0;
  long_line_ = 0;
  while (position_ < text_.size()) {
    first_line_ = physical_line_ + 1;
    // A backslash on the last line of the text has nothing to continue and simply ends the logical
    // line.
    while (read_physical_line() && position_ < text_.size()) {
    }
    // A line that no BLIF file holds is shown even without a token: reading may have stopped there.
    if (!tokens_.empty() || nul_line_ != 0 || long_line_ != 0)
      return true;
  }
  return false;
}

} // namespace ploxen::prep

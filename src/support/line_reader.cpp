/*
 * Cuts a text held in memory into lines and tokens without copying the tokens. next_line sets the
 * current line, its offset in the text and the continuation flag; the token calls then move
 * token_position_ through that line, and next_token fetches further lines while the flag is set.
 */
#include "support/line_reader.h"

#include <algorithm>
#include <cstring>

namespace ploxen {

namespace {

bool is_delimiter(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

} // namespace

LineReader::LineReader(std::string_view text, Console& console) : text_(text), console_(console) {
  joined_.reserve(kBufferSize);
}

bool LineReader::next_line() {
  // Reset before the end test, so that after the last line the token calls find an empty line and
  // no continuation to follow.
  continued_ = false;
  ++line_number_;
  line_ = {};
  token_position_ = 0;
  if (position_ >= text_.size())
    return false;

  // The buffer takes at most kBufferSize - 1 bytes, newline included.
  const char* start = text_.data() + position_;
  // With 300 bytes the window is 299: 298 characters and their newline.
  size_t window = std::min(text_.size() - position_, kBufferSize - 1);
  const char* newline = static_cast<const char*>(std::memchr(start, '\n', window));
  if (newline == nullptr || std::memchr(start, '\0', newline - start) != nullptr) {
    line_does_not_fit();
  }
  size_t length = newline - start + 1;
  line_start_ = position_;
  position_ += length;

  // Cutting at '#' drops the newline too, so a line with a comment is never continued, even with a
  // backslash just before the '#' or at the end of the comment.
  const char* comment = static_cast<const char*>(std::memchr(start, '#', length));
  const size_t kept = comment != nullptr ? comment - start : length;
  line_ = std::string_view(start, kept);
  if (kept >= 2 && line_[kept - 1] == '\n' && line_[kept - 2] == '\\') {
    // The four bytes "ab\" and newline become "ab" and newline: only the tail changes, so offsets
    // of tokens in joined_ still hold in the text.
    joined_.assign(start, kept - 2);
    joined_.push_back('\n');
    line_ = joined_;
    continued_ = true;
  }
  return true;
}

std::string_view LineReader::first_token_in_line() {
  token_position_ = 0;
  return next_token_in_line();
}

std::string_view LineReader::next_token_in_line() {
  size_t size = line_.size();
  size_t i = token_position_;
  while (i < size && is_delimiter(line_[i]))
    ++i;
  if (i == size) {
    token_position_ = size;
    return {};
  }
  size_t start = i;
  while (i < size && !is_delimiter(line_[i]))
    ++i;
  // Like strtok, the delimiter that ends a token is used up with it.
  token_position_ = i < size ? i + 1 : size;
  // The line and the text agree everywhere but at a continuation's newline, which ends a token.
  return text_.substr(line_start_ + start, i - start);
}

std::string_view LineReader::first_token() {
  token_position_ = 0;
  return next_token();
}

std::string_view LineReader::next_token() {
  for (;;) {
    std::string_view token = next_token_in_line();
    // Continuation lines without tokens are passed over; an empty result comes only once a line is
    // not continued or the text ends.
    if (!token.empty() || !continued_)
      return token;
    if (!next_line())
      return {};
  }
}

void LineReader::skip_rest_of_line() {
  // next_line clears continued_ at the end of the text, which also stops this loop.
  while (continued_ && next_line()) {
  }
  token_position_ = line_.size();
}

void LineReader::line_does_not_fit() {
  std::string message =
      strprintf("Error on line %d -- line is too long for input buffer.\n", line_number_);
  message += strprintf("All lines must be at most %d characters long.\n",
                       static_cast<int>(kBufferSize - 2));
  message += "The problem could also be caused by a missing newline.\n";
  fail(console_.out, message);
}

} // namespace ploxen

#include "support/console.h"

#include <cstdarg>
#include <cstdio>

namespace ploxen {

namespace {

std::string vformat(const char* format, va_list args) {
  // The first vsnprintf consumes its argument list, so it works on a copy and leaves args for the
  // second pass.
  va_list copy;
  va_copy(copy, args);
  char small[256];
  int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0)
    return {};
  // The length leaves out the NUL: 255 characters still fit, 256 need the second pass.
  if (static_cast<size_t>(length) < sizeof small)
    return std::string(small, length);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(length);
  return text;
}

} // namespace

std::string strprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  return text;
}

void print(std::ostream& stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  stream << text;
}

void fail(std::ostream& stream, const std::string& message, int status) {
  stream << message;
  stream.flush();
  throw RunError(status, message);
}

} // namespace ploxen

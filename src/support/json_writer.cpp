/*
 * Builds JSON text by appending to one string, while a stack of open levels decides commas,
 * indentation and whether a key is written. Scalars, number lists and opening brackets alike go
 * through raw and start_member, which separate them from the member before. The begin and end
 * calls must nest, since closing a level pops the innermost one.
 */
#include "support/json_writer.h"

#include <charconv>
#include <cmath>

namespace ploxen {

namespace {

template <typename Real> std::string shortest(Real number) {
  if (!std::isfinite(number))
    return "null";
  // Ample for the longest shortest form of a double, 24 characters as in -2.2250738585072014e-308,
  // so the conversion cannot run out of room.
  char digits[64];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, number);
  return std::string(digits, result.ptr);
}

} // namespace

std::string json_number(float number) {
  return shortest(number);
}

std::string json_number(double number) {
  return shortest(number);
}

std::string json_string(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string json = "\"";
  for (char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would compare below 0x20 and be escaped; as
    // unsigned they are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\t') {
      json += "\\t";
    } else if (byte < 0x20) {
      json += "\\u00";
      json += hex[byte >> 4];
      json += hex[byte & 15];
    } else {
      json += c;
    }
  }
  json += '"';
  return json;
}

void JsonWriter::start_member(std::string_view key) {
  // A value outside any level is the root: no comma, line break or key.
  if (levels_.empty())
    return;
  Level& level = levels_.back();
  if (!level.empty)
    text_ += ',';
  level.empty = false;
  text_ += '\n';
  text_.append(2 * levels_.size(), ' ');
  if (!level.is_array) {
    text_ += json_string(key);
    text_ += ": ";
  }
}

void JsonWriter::raw(std::string_view key, std::string_view json) {
  start_member(key);
  text_ += json;
}

void JsonWriter::begin_object(std::string_view key) {
  raw(key, "{");
  // Pushed only after the bracket is written, so that the bracket is placed and separated as a
  // member of the enclosing level.
  levels_.push_back({false});
}

void JsonWriter::begin_array(std::string_view key) {
  raw(key, "[");
  levels_.push_back({true});
}

void JsonWriter::close_level(char bracket) {
  const bool empty = levels_.back().empty;
  // Popped before the indent is computed, so the bracket lines up with the line that opened it; an
  // empty level closes at once, as {} or [].
  levels_.pop_back();
  if (!empty) {
    text_ += '\n';
    text_.append(2 * levels_.size(), ' ');
  }
  text_ += bracket;
}

void JsonWriter::end_object() {
  close_level('}');
}

void JsonWriter::end_array() {
  close_level(']');
}

void JsonWriter::value(std::string_view key, std::string_view text) {
  raw(key, json_string(text));
}

void JsonWriter::value(std::string_view key, bool flag) {
  raw(key, flag ? "true" : "false");
}

void JsonWriter::value(std::string_view key, int64_t number) {
  raw(key, std::to_string(number));
}

void JsonWriter::value(std::string_view key, float number) {
  raw(key, json_number(number));
}

void JsonWriter::value(std::string_view key, double number) {
  raw(key, json_number(number));
}

void JsonWriter::null(std::string_view key) {
  raw(key, "null");
}

void JsonWriter::counts(std::string_view key, std::span<const int> numbers) {
  std::string json = "[";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0)
      json += ", ";
    json += std::to_string(numbers[i]);
  }
  json += ']';
  raw(key, json);
}

const std::string& JsonWriter::text() {
  // Checking the last character keeps repeated calls from adding further newlines.
  if (text_.empty() || text_.back() != '\n')
    text_ += '\n';
  return text_;
}

} // namespace ploxen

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

// The length of the well-formed UTF-8 sequence of two to four bytes that starts at `at`, or 0:
// no overlong form, no surrogate, nothing beyond U+10FFFF.
size_t utf8_sequence_length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length;
  unsigned char low = 0x80, high = 0xbf; // the range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    low = lead == 0xe0 ? 0xa0 : 0x80;
    high = lead == 0xed ? 0x9f : 0xbf;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    low = lead == 0xf0 ? 0x90 : 0x80;
    high = lead == 0xf4 ? 0x8f : 0xbf;
  } else {
    return 0;
  }
  if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high)
    return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xbf)
      return 0;
  return length;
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
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      if (const size_t length = utf8_sequence_length(text, at); length > 0) {
        json.append(text.substr(at, length));
        at += length;
        continue;
      }
      // A byte that is not part of a character: its surrogate escape (see the header).
      json += "\\udc";
      json += hex[byte >> 4];
      json += hex[byte & 15];
    } else if (c == '"' || c == '\\') {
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
    ++at;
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

// A small writer of JSON text for the machine-readable run reports.
//
// The layout is fixed so that equal values give equal bytes: two blanks of indent per level, one
// member per line, arrays of numbers on one line. Reals are written in the shortest form that
// reads back as the same value of their own type (a float as a float, a double as a double), so a
// value stored in single precision keeps its single-precision digits. JSON has no infinity or
// not-a-number, so those are written as null.
//
// Names come from netlists, whose names are any bytes, yet the text must be UTF-8 for every JSON
// reader. Well-formed UTF-8 characters are written as they are; each byte that is not part of one
// is written as the escape \udcXX of its value XX (0x80 to 0xff), the "surrogate escape" that
// Python's "surrogateescape" error handler uses. It cannot be confused with a character of the
// name, since no UTF-8 text holds the lone surrogates U+DC80 to U+DCFF, so a reader gets the
// bytes back by turning each such code unit into its low byte (in Python,
// `name.encode("utf-8", "surrogateescape")`).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ploxen {

class JsonWriter {
public:
  // Members of the object being written; `key` is ignored inside an array.
  void begin_object(std::string_view key = {});
  void end_object();
  void begin_array(std::string_view key = {});
  void end_array();

  void value(std::string_view key, std::string_view text);
  void value(std::string_view key, const char* text) { value(key, std::string_view(text)); }
  void value(std::string_view key, bool flag);
  void value(std::string_view key, int number) { value(key, static_cast<int64_t>(number)); }
  void value(std::string_view key, int64_t number);
  void value(std::string_view key, float number);
  void value(std::string_view key, double number);
  void null(std::string_view key);
  // An array of counts, on one line.
  void counts(std::string_view key, std::span<const int> numbers);

  // The whole text, ending with a newline, once every object and array has been closed.
  const std::string& text();

private:
  struct Level {
    bool is_array;
    bool empty = true;
  };
  void start_member(std::string_view key);
  void raw(std::string_view key, std::string_view json);
  void close_level(char bracket);

  std::string text_;
  std::vector<Level> levels_;
};

// A figure counted per cluster, as the reports give it: {"average", "min", "max", "histogram"},
// the histogram counting the clusters with 0, 1, 2, ... of it. `Real` keeps the precision the
// average was computed in, so its digits are those of the stored value.
template <typename Real>
void write_distribution(JsonWriter& json, std::string_view key, Real average, int min, int max,
                        std::span<const int> histogram) {
  json.begin_object(key);
  json.value("average", average);
  json.value("min", min);
  json.value("max", max);
  json.counts("histogram", histogram);
  json.end_object();
}

// The JSON text of a string, quotes and escapes included: ASCII and well-formed UTF-8 only.
std::string json_string(std::string_view text);
// The shortest text that reads back as `number` (null when it is not finite).
std::string json_number(float number);
std::string json_number(double number);

} // namespace ploxen

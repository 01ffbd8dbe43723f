// A strict reader of JSON text for the tests of the run reports: a report that is not JSON in
// every detail fails to read.
#pragma once

#include <string>
#include <vector>

namespace ploxen::test {

struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool flag = false;
  double number = 0.0;
  std::string text;
  std::vector<JsonValue> items;  // of an array
  std::vector<std::string> keys; // of an object, in order
  std::vector<JsonValue> values; // of an object, keys[i]'s is values[i]

  bool is_null() const { return kind == Kind::null; }
  // The member named `key`; throws std::runtime_error when there is none.
  const JsonValue& operator[](const std::string& key) const;
  const JsonValue& operator[](size_t index) const { return items.at(index); }
  // The number, which must be an integer.
  long long integer() const;
  std::vector<int> counts() const;
};

// Throws std::runtime_error, with the offset, on anything that is not one JSON value.
JsonValue parse_json(const std::string& text);

} // namespace ploxen::test

// The violations a check finds: each printed once, as it is found, up to a limit; the rest are
// only counted.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace ploxen::check {

// A name as messages show it: 'name'.
inline std::string quoted(std::string_view name) {
  std::string text(1, '\'');
  text.append(name);
  text += '\'';
  return text;
}

// Where a violation is: any part may be absent (cluster -1, empty names).
struct Place {
  int cluster = -1;
  std::string_view cluster_name;
  std::string_view block;
  std::string_view net;
};

class Violations {
public:
  explicit Violations(std::ostream& out, int shown_limit = 100) : out_(out), limit_(shown_limit) {}

  void report(const Place& place, const std::string& what);
  int count() const { return count_; }
  // The line counting those not shown, if any.
  void print_hidden_count() const;

private:
  std::ostream& out_;
  int limit_;
  int count_ = 0;
};

} // namespace ploxen::check

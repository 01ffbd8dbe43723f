/*
 * Formats each violation as one line with its location in front, and counts those past the limit
 * without building their text.
 */
#include "check/violations.h"

namespace ploxen::check {

void Violations::report(const Place& place, const std::string& what) {
  // The count grows whether or not the line is shown: with a limit of 100, call 101 finds 100 here
  // and returns, leaving 101.
  if (count_++ >= limit_)
    return;
  std::string text = "Violation: ";
  auto add = [&](const std::string& part) {
    text += part;
    text += ", ";
  };
  if (place.cluster >= 0)
    add("cluster " + std::to_string(place.cluster) + " (" + std::string(place.cluster_name) + ")");
  if (!place.block.empty())
    add("block " + std::string(place.block));
  if (!place.net.empty())
    add("net " + std::string(place.net));
  // "Violation: " has 11 characters, so a longer text means a part was added, and its trailing ",
  // " becomes ": ".
  if (text.size() > 11)
    text.replace(text.size() - 2, 2, ": ");
  text += what;
  text += '\n';
  out_ << text;
}

void Violations::print_hidden_count() const {
  if (count_ > limit_)
    out_ << "... and " << count_ - limit_ << " more violations not shown.\n";
}

} // namespace ploxen::check

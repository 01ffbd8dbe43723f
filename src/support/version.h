// The release of the three programs, shown by their --version (ploxen's banner names it too).
#pragma once

#include <string>

namespace ploxen {

inline constexpr const char PLOXEN_VERSION[] = "4.40";

// The two flags every program answers on their own: a help text or a version line on standard
// output, exit status 0.
inline bool is_help_flag(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}
inline bool is_version_flag(const std::string& arg) {
  return arg == "--version" || arg == "-V";
}

} // namespace ploxen

#include "support/thread_budget.h"

#include <charconv>
#include <cstdlib>

#include "support/processors.h"

namespace ploxen {

std::optional<int> parse_thread_budget(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1)
    return std::nullopt;
  return value;
}

int thread_budget(Console& console) {
  const char* set = std::getenv("PLOXEN_THREADS");
  if (set == nullptr)
    return available_processors();
  const std::optional<int> budget = parse_thread_budget(set);
  if (!budget)
    fail(console.out,
         strprintf(
             "Error:  PLOXEN_THREADS must be a positive whole number of threads, not \"%s\".\n",
             set));
  return *budget;
}

} // namespace ploxen

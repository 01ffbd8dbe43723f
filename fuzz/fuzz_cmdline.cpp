// Any bytes as the options after a fixed netlist and ".net" name. Arguments end at a NUL or a
// newline. The scratch directory also holds a matching activity file "in.act", so option lists
// can reach the activity paths.
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"

namespace {

std::vector<std::string> split_arguments(std::string_view text) {
  std::vector<std::string> args;
  std::string current;
  for (char c : text) {
    if (c == '\0' || c == '\n') {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty())
    args.push_back(current);
  return args;
}

// File names must stay inside the scratch directory.
bool names_other_directory(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg.find('/') != std::string::npos)
      return true;
  return false;
}

// Every input pin of a cluster is listed in the ".net" file, so a cluster size in the millions
// makes a legitimately huge file and only slows the search; small sizes reach the same checks.
bool asks_for_huge_clusters(const std::vector<std::string>& args) {
  constexpr long long max_cluster_size = 64;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "-cluster_size" &&
        std::strtoll(args[i + 1].c_str(), nullptr, 10) > max_cluster_size)
      return true;
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ploxen::fuzz;
  std::vector<std::string> args = split_arguments(as_text(data, size));
  if (names_other_directory(args) || asks_for_huge_clusters(args))
    return -1; // not worth keeping in the corpus
  args.insert(args.begin(), {"in.blif", "out.net"});
  run_in_scratch({{"in.blif", kFixedNetlist}, {"in.act", kFixedActivity}}, args);
  return 0;
}

// A small design for checking by hand: a LUT+FF block, a flip-flop of its own, LUTs feeding
// pads, a constant generator, an unused input, one clock; and ploxen's clustered ".net" of it
// (-cluster_size 2 -inputs_per_cluster 5) with its truth-table file.
#pragma once

#include <string>
#include <vector>

namespace ploxen::test {

extern const char* const kSmallBlif;
extern const char* const kSmallNet;
extern const char* const kSmallFunctions;
// The architecture kSmallNet was written for.
extern const std::vector<std::string> kSmallArchitecture;

struct CheckRunResult {
  int status = 0;
  std::string out; // standard output, then standard error
  std::string err; // standard error alone
};

// Writes the three texts as small.blif, small.net and small.fun in the working directory and
// runs ploxen-check in-process on them with the options (small.fun only when `functions` is not
// null).
CheckRunResult check_texts(const std::string& blif, const std::string& net, const char* functions,
                           const std::vector<std::string>& options);

} // namespace ploxen::test

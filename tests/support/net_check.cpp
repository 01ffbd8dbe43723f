/*
 * Translates a ploxen command line into one for the checker, runs the check in this process on
 * string streams, and returns its status with its output text followed by its error text.
 */
#include "support/net_check.h"

#include <set>
#include <sstream>

#include "check/check_run.h"

namespace ploxen::test {

NetCheckResult check_ploxen_output(const std::vector<std::string>& ploxen_args,
                                   const std::vector<std::string>& extra) {
  // The options that describe the architecture mean the same to both programs.
  static const std::set<std::string> shared = {"-lut_size", "-cluster_size", "-inputs_per_cluster",
                                               "-clocks_per_cluster", "-global_clocks"};
  std::vector<std::string> args{"ploxen-check", ploxen_args.at(0), ploxen_args.at(1)};
  // Starting at 2 skips the two file names, and the bound i + 1 makes sure that an option's value
  // exists. An option that is not carried over is passed by alone, so its value is then examined
  // in turn.
  for (size_t i = 2; i + 1 < ploxen_args.size(); ++i) {
    const std::string& option = ploxen_args[i];
    if (shared.count(option)) {
      args.push_back(option);
      args.push_back(ploxen_args[++i]);
    } else if (option == "-function_out") {
      args.push_back("-function_in");
      args.push_back(ploxen_args[++i]);
    }
  }
  args.insert(args.end(), extra.begin(), extra.end());
  std::ostringstream out, err;
  Console console{out, err};
  NetCheckResult result;
  result.status = check::run_ploxen_check(args, console);
  result.out = out.str() + err.str();
  return result;
}

} // namespace ploxen::test

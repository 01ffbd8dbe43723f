// Checks the ".net" file of a finished ploxen run with ploxen-check's library, under the
// architecture that the run's own command line selects.
#pragma once

#include <string>
#include <vector>

namespace ploxen::test {

struct NetCheckResult {
  int status = 0;
  std::string out;
};

// `ploxen_args` is ploxen's command line without the program name: the BLIF file, the ".net"
// file, then options (paths relative to the working directory). The run's -function_out file,
// if any, is checked too; `extra` options are passed on to the check (e.g. -blif_out).
NetCheckResult check_ploxen_output(const std::vector<std::string>& ploxen_args,
                                   const std::vector<std::string>& extra = {});

} // namespace ploxen::test

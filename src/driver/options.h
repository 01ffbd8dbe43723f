// The command line: option words, their values, the rules that derive the final settings, the
// cross-checks between them, and the echo of what was selected.
#pragma once

#include <string>
#include <vector>

#include "cluster/cluster_params.h"
#include "support/console.h"

namespace ploxen {

struct Options {
  std::string blif_file;
  std::string net_file;
  std::string activity_in;
  ClusterOptions cluster; // every setting the clustering stage receives, including file names
  bool no_clustering = false;
  bool inputs_per_cluster_given = false;
};

// Reads args[3..] (args[1], args[2] are the two files), applies the option rules and the
// cross-checks. Every error prints its message on standard output and throws RunError(1).
Options parse_command_line(const std::vector<std::string>& args, Console& console);

void print_banner(Console& console);
void print_usage(Console& console);
void print_selected_options(const Options& options, Console& console);

} // namespace ploxen

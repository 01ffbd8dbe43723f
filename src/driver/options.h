// The command line: option words, their values, the rules that derive the final settings, the
// cross-checks between them, and the echo of what was selected.
#pragma once

#include <string>
#include <vector>

#include "cluster/cluster_params.h"
#include "netlist/architecture.h"
#include "support/console.h"
#include "timing/timing_delays.h"

namespace ploxen {

// The files the run writes besides "input.echo", the timing reports and the net metrics (which
// take their names from the BLIF file's, under `report_dir` when it is given).
struct OutputPaths {
  std::string net_file;     // the clustered netlist, the second argument
  std::string activity_out; // none when empty
  std::string function_out; // none when empty
  std::string report_json;  // none when empty
  std::string report_dir;   // the working directory when empty
};

struct Options {
  std::string blif_file;   // the netlist read, the first argument
  std::string activity_in; // none when empty
  int lut_size = 4;        // K, the LUT size the netlist is read for; from then on it carries K
  ArchitectureParams arch; // the logic block filled
  ClusterParams cluster;   // how it is filled
  TimingDelays delays;     // the delay model of the timing analyses
  OutputPaths outputs;
  bool no_clustering = false;            // every logic block written as a cluster of its own
  bool inputs_per_cluster_given = false; // else inputs_per_cluster follows N * K
};

// Reads args[3..] (args[1], args[2] are the two files), applies the option rules and the
// cross-checks. Every error prints its message on standard output and throws RunError(1).
Options parse_command_line(const std::vector<std::string>& args, Console& console);

// The rules that derive the final settings from those given: inputs per cluster from N and K
// unless given, the seed rule that needs no timing analysis when there is none, and the fixed
// alpha and beta of a power-driven run. Whoever builds settings by hand applies them too.
void apply_option_rules(Options& options, Console& console);

void print_banner(Console& console);
void print_usage(Console& console);
// `ploxen --help`: every option with its meaning and default.
void print_help(Console& console);
void print_version(Console& console);
void print_selected_options(const Options& options, Console& console);

} // namespace ploxen

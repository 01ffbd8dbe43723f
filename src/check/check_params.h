// What one check is asked to do, and what it counted.
#pragma once

#include <string>
#include <vector>

namespace ploxen::check {

// The architecture and files of one check; the defaults are ploxen's.
struct CheckParams {
  std::string blif_file;      // the netlist the ".net" file was packed from
  std::string net_file;       // the clustered netlist checked
  int lut_size = 4;           // K, inputs per LUT
  int cluster_size = 1;       // N, BLEs per cluster
  int inputs_per_cluster = 4; // I, input pins per cluster; N * K unless given
  int clocks_per_cluster = 1; // Q, clock pins per cluster
  bool global_clocks = true;  // clocks reach the clusters on dedicated wiring
  std::string function_in;    // truth tables to compare, empty for none
  std::string blif_out;       // flat BLIF of the checked design, empty for none
  std::string report_json;    // machine-readable report, empty for none
};

// Inputs and clocks are the distinct nets on a cluster's input and clock pins.
struct CheckStats {
  int clusters = 0;
  int clusters_measured = 0; // those whose pin lists could be read: the averages are over these
  int logic_blocks = 0;
  int pads = 0;
  int nets = 0;
  int luts_compared = 0; // truth tables compared with -function_in
  long long inputs_sum = 0;
  int inputs_min = 0;
  int inputs_max = 0;
  long long clocks_sum = 0;
  int clocks_min = 0;
  int clocks_max = 0;
  // Clusters measured with 0, 1, 2 .. inputs and clocks (as long as the largest count needs).
  std::vector<int> inputs_histogram;
  std::vector<int> clocks_histogram;
};

} // namespace ploxen::check

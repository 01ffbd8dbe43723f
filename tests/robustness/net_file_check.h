// Reads a clustered netlist (".net") back with ploxen-check's reader and checks that it connects
// every net exactly as the packed netlist, worked out independently here, does, and lays out its
// clusters as the writer's rules say, within the limits of the cluster architecture.
#pragma once

#include <string>
#include <vector>

#include "packed_model.h"

namespace ploxen::test {

struct NetFileArchitecture {
  int lut_size = 4;
  int cluster_size = 1;
  int inputs_per_cluster = 4;
  int clocks_per_cluster = 1;
  bool global_clocks = true;
  bool muxes_to_cluster_output_pins = false;
  bool clustered = true; // false: every logic block is a cluster of its own
};

struct NetFileSubblock {
  std::string name;
  std::vector<std::string> fields;
};

struct NetFileClb {
  std::string name;
  std::string comment; // what follows '#' on the header line, trimmed
  std::vector<std::string> pins;
  std::vector<NetFileSubblock> subblocks;
};

struct NetFilePad {
  bool is_input = true;
  std::string name;
  std::vector<std::string> pins;
};

struct NetFile {
  std::vector<std::string> globals;
  std::vector<NetFilePad> pads;
  std::vector<NetFileClb> clbs;
  std::vector<std::string> problems; // what could not be read, and layout faults
};

NetFile parse_net_file(const std::string& text);

// Every difference found, in words; empty when the file is right.
std::vector<std::string> check_net_file(const ExpectedNetlist& expected, const NetFile& file,
                                        const NetFileArchitecture& arch);

} // namespace ploxen::test

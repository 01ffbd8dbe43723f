// What the stages of one check share: the inputs, read-only, and what each stage leaves for the
// next (which design block each record holds, the nets each pin and field connects).
#pragma once

#include <vector>

#include "check/check_params.h"
#include "check/design_index.h"
#include "check/net_file.h"
#include "check/packed_design.h"
#include "check/violations.h"

namespace ploxen::check {

struct CheckContext {
  const CheckParams& params;
  const PackedDesign& design;
  const NetFile& file;
  const DesignIndex& index;
  Violations& violations;
};

// A net that a pin or field names but that could not be made out (already reported).
constexpr int kUnresolved = -2;

// The pin groups of one cluster record: inputs 0 .. I-1, outputs I .. I+N-1, clocks after them.
struct ClusterLayout {
  int inputs = 0;
  int outputs = 0;
  int clocks = 0;
  int pins() const { return inputs + outputs + clocks; }
};

// The form checks' findings: which design block each record is.
struct FileBinding {
  std::vector<int> pad_block;          // per file pad: its design block, or kNotFound
  std::vector<int> subblock_block;     // per file subblock: its design block, or kNotFound
  std::vector<int> subblock_cluster;   // per file subblock: the cluster record holding it
  std::vector<int> subblock_of_block;  // per design block: the file pad or subblock holding it
  std::vector<char> single_block_form; // per cluster: written as a cluster of one block
  std::vector<char> exported; // per design net: on its input pad record or its driver's output pin
};

// The architecture checks' findings: the net behind every pin and subblock field.
struct Connections {
  std::vector<int> pin_net;       // per file token of a cluster pin list: net, kNoNet, kUnresolved
  std::vector<int> subblock_nets; // per file subblock: K input nets then the clock net
  std::vector<char> usable;       // per cluster: its pins could be read against its layout
  std::vector<ClusterLayout> layouts; // per cluster
  int per_subblock = 0;               // K + 1

  int input(int subblock, int i) const { return subblock_nets[subblock * per_subblock + i]; }
  int clock(int subblock) const { return subblock_nets[(subblock + 1) * per_subblock - 1]; }
};

} // namespace ploxen::check

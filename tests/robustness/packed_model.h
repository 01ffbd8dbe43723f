// What the packed netlist of a BLIF file must be, worked out from the text alone (a small reader
// of its own, not the program's): pads, logic blocks with their nets, clock nets and net order.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ploxen::test {

enum class ExpectedKind { Lut, Latch, LutAndLatch };

struct ExpectedBlock {
  std::string name;
  ExpectedKind kind = ExpectedKind::Lut;
  std::vector<std::string> inputs; // LUT inputs in order (a flip-flop: its data input)
  std::string output;
  std::string clock; // empty when the block has no flip-flop
};

// One sink pin of a net in the packed netlist.
struct ExpectedSink {
  enum Kind { LutInput, ClockPin, OutputPad } kind;
  int block = -1; // index into ExpectedNetlist::logic; -1 for an output pad
};

struct ExpectedNetlist {
  std::vector<std::string> input_pads;  // net names, in .inputs order, unused ones dropped
  std::vector<std::string> output_pads; // net names, in .outputs order
  std::vector<ExpectedBlock> logic;     // in packed block order
  std::vector<std::string> nets;        // packed net order
  std::map<std::string, std::vector<ExpectedSink>> sinks;
  std::map<std::string, bool> is_clock; // every net of the packed netlist
};

// The BLIF must be valid (one .inputs and one .outputs line, every net driven once).
ExpectedNetlist expected_packed_netlist(const std::string& blif);

} // namespace ploxen::test

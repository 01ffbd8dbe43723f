// Finding the blocks and nets of the packed design by the names a ".net" file uses.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "check/packed_design.h"
#include "netlist/name_table.h"

namespace ploxen::check {

constexpr int kNotFound = -1;

class DesignIndex {
public:
  explicit DesignIndex(const PackedDesign& design);

  int net(std::string_view name) const;
  // Blocks are named after the net they drive, so one table finds nets, input pads and logic
  // blocks alike.
  int input_pad(std::string_view name) const;
  int logic_block(std::string_view name) const;
  // The output pads named "out:<net>", in block order (a net may feed several), or empty.
  std::span<const int> output_pads(std::string_view name) const;

private:
  const PackedDesign& design_;
  NameTable names_;                   // the nets' names, numbered as the design numbers its nets
  std::vector<int> first_output_pad_; // per net: offset into output_pads_, then one past the end
  std::vector<int> output_pads_;
};

} // namespace ploxen::check

// Finding the blocks and nets of the packed design by the names a ".net" file uses.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "check/packed_design.h"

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
  // Open addressing over the nets' own names: a lookup touches one slot run and one net record,
  // which matters with millions of names.
  struct Slot {
    uint32_t hash = 0;
    int net = -1; // -1: empty
  };

  const PackedDesign& design_;
  std::vector<Slot> slots_; // a power of two, at most half full
  size_t mask_ = 0;
  std::vector<int> first_output_pad_; // per net: offset into output_pads_, then one past the end
  std::vector<int> output_pads_;
};

} // namespace ploxen::check

// The reader's symbol table: net names to net numbers, kept while the activity file is read.
//
// Net numbers are handed out in the order names are first added, from 0. Names are compared byte
// for byte. The table is open-addressed so that a million names cost a few flat arrays rather
// than a node per name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ploxen {

class NameTable {
public:
  // The net number given to this name, or -1 when no net has it.
  int find(std::string_view name) const;
  // The net number of the name; a new name gets the next number.
  int add(std::string_view name);
  // A hint that the name is about to be looked up: lets the lookups of one line overlap their
  // memory accesses, which is what a lookup in a table of a million names waits on.
  void prefetch(std::string_view name) const;
  // Makes room for this many names, so that the table need not grow while they are added.
  void reserve(size_t names);
  int size() const { return static_cast<int>(starts_.size()) - 1; }
  std::string_view name(int net) const {
    return std::string_view(text_).substr(starts_[net], starts_[net + 1] - starts_[net]);
  }

private:
  // A slot keeps the upper half of its name's hash: the bits the slot number is taken from, so
  // a larger table places every name again from the slots alone, and the bits compared before
  // the name itself.
  struct Slot {
    uint32_t hash = 0;
    int32_t net = -1; // -1: free
  };
  static uint32_t hash_of(std::string_view name);
  size_t slot_of(std::string_view name, uint32_t hash) const;
  void grow_to(size_t num_slots);

  std::vector<Slot> slots_;
  // All names back to back; name i is text_[starts_[i], starts_[i + 1]).
  std::string text_;
  std::vector<uint64_t> starts_{0};
};

} // namespace ploxen

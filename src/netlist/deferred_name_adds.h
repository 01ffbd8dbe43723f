// Adds names to a name table in the order they are given, each some names after it was given,
// so that the memory its lookup waits on has been fetched meanwhile: in a table of a million
// names every lookup misses the cache two or three times (the slot, the name's start, its text),
// and one after another these misses are most of a reader's time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "netlist/name_table.h"

namespace ploxen {

class DeferredNameAdds {
public:
  // Each added name's net number is appended to `nets`, in the order the names were given.
  DeferredNameAdds(NameTable& table, std::vector<int>& nets) : table_(table), nets_(nets) {}

  // The name must stay readable until it has been added (by a later add or by finish).
  void add(std::string_view name);
  // Adds every name still waiting.
  void finish();

private:
  // A name's slot is fetched when it is given, its start kSlotAhead names later, its text
  // kStartAhead names later, and it is added kTextAhead names later.
  static constexpr size_t kSlotAhead = 8;
  static constexpr size_t kStartAhead = 16;
  static constexpr size_t kTextAhead = 24;
  static constexpr size_t kRing = 32; // a power of two above kTextAhead

  struct Pending {
    std::string_view name;
    uint32_t hash = 0;
  };
  Pending& at(size_t position) { return pending_[position & (kRing - 1)]; }
  void add_oldest();

  NameTable& table_;
  std::vector<int>& nets_;
  std::array<Pending, kRing> pending_;
  size_t given_ = 0; // names given so far
  size_t added_ = 0; // names added so far: given_ - added_ are waiting
};

} // namespace ploxen

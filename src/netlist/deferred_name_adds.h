// Adds names to a name table in the order they are given, each some names after it was given,
// so that the memory its lookup waits on has been fetched meanwhile: in a table of a million
// names every lookup misses the cache two or three times (the slot, the name's start, its text),
// and one after another these misses are most of a reader's time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "netlist/name_table.h"

namespace ploxen {

// Each name is given with a tag saying where its net number goes; once the name has been added,
// `deliver(tag, net)` is called, in the order the names were given.
template <class Deliver> class DeferredNameAdds {
public:
  DeferredNameAdds(NameTable& table, Deliver deliver) : table_(table), deliver_(deliver) {}

  // The name must stay readable until it has been added (by a later add or by finish).
  void add(std::string_view name, uint64_t tag) {
    const uint32_t hash = hash_name(name);
    table_.prefetch(hash);
    at(given_) = {name, hash, tag};
    ++given_;
    if (given_ > added_ + kSlotAhead)
      table_.prefetch_start(at(given_ - 1 - kSlotAhead).hash);
    if (given_ > added_ + kStartAhead)
      table_.prefetch_text(at(given_ - 1 - kStartAhead).hash);
    if (given_ > added_ + kTextAhead)
      add_oldest();
  }
  // Adds every name still waiting.
  void finish() {
    while (added_ < given_)
      add_oldest();
  }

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
    uint64_t tag = 0;
  };
  Pending& at(size_t position) { return pending_[position & (kRing - 1)]; }
  void add_oldest() {
    const Pending& oldest = at(added_);
    deliver_(oldest.tag, table_.add(oldest.name, oldest.hash));
    ++added_;
  }

  NameTable& table_;
  Deliver deliver_;
  std::array<Pending, kRing> pending_;
  size_t given_ = 0; // names given so far
  size_t added_ = 0; // names added so far: given_ - added_ are waiting
};

} // namespace ploxen

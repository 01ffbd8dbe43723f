#include "support/name_index.h"

#include "support/huge_pages.h"

#include <vector>

namespace ploxen {

void NameIndex::reserve(size_t names) {
  size_t num_slots = slots_.empty() ? MIN_SLOTS : slots_.size();
  // For 100 names an empty index goes from 64 to 128 to 256 slots, keeping a power of two for the
  // mask.
  while (num_slots < 2 * names)
    num_slots *= 2;
  if (num_slots > slots_.size())
    grow_to(num_slots);
}

void NameIndex::grow_to(size_t num_slots) {
  std::vector<Slot> old;
  old.swap(slots_);
  reserve_on_huge_pages(slots_, num_slots);
  slots_.assign(num_slots, Slot{});
  const size_t mask = num_slots - 1;
  for (const Slot& slot : old) {
    if (slot.id == NONE)
      continue;
    size_t i = slot.hash & mask;
    while (slots_[i].id != NONE)
      i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

} // namespace ploxen

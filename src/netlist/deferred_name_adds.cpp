/*
 * Keeps given names in a ring, prefetching in stages as more arrive, and adds them to the table in
 * order.
 */
#include "netlist/deferred_name_adds.h"

namespace ploxen {

void DeferredNameAdds::add(std::string_view name) {
  const uint32_t hash = hash_name(name);
  table_.prefetch(hash);
  at(given_) = {name, hash};
  ++given_;
  if (given_ > added_ + kSlotAhead)
    table_.prefetch_start(at(given_ - 1 - kSlotAhead).hash);
  if (given_ > added_ + kStartAhead)
    table_.prefetch_text(at(given_ - 1 - kStartAhead).hash);
  // The 25th name triggers the first add, so 24 stay waiting and the 32-entry ring never
  // overwrites one.
  if (given_ > added_ + kTextAhead)
    add_oldest();
}

void DeferredNameAdds::finish() {
  while (added_ < given_)
    add_oldest();
}

void DeferredNameAdds::add_oldest() {
  const Pending& oldest = at(added_);
  nets_.push_back(table_.add(oldest.name, oldest.hash));
  ++added_;
}

} // namespace ploxen

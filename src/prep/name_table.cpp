/*
 * Stores name text at stable addresses and numbers distinct names, keeping the interned name
 * beside a shown one that can change.
 */
#include "prep/name_table.h"

#include <cstring>

namespace ploxen::prep {

std::string_view NameArena::store(std::string_view text) {
  if (used_ + text.size() > capacity_) {
    // Older chunks stay where they are, so views handed out earlier remain valid.
    capacity_ = std::max<size_t>(size_t{1} << 20, text.size());
    chunks_.push_back(std::make_unique<char[]>(capacity_));
    used_ = 0;
  }
  char* place = chunks_.back().get() + used_;
  if (!text.empty())
    std::memcpy(place, text.data(), text.size());
  used_ += text.size();
  return {place, text.size()};
}

void NameTable::reserve(size_t names) {
  names_.reserve(names);
  keys_.reserve(names);
  index_.reserve(names);
}

NetId NameTable::intern(std::string_view name) {
  const NetId net = index_.add(name, KeyOf{this});
  // A number equal to keys_.size() means the name is new.
  if (static_cast<size_t>(net) == keys_.size()) {
    keys_.push_back(name);
    names_.push_back(name);
  }
  return net;
}

} // namespace ploxen::prep

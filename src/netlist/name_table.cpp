#include "netlist/name_table.h"

#include <cstring>

namespace ploxen {

uint64_t NameTable::hash_of(std::string_view name) {
  // Word-at-a-time multiply-xorshift: cheap on short names, linear on long ones.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  uint64_t tail = 0;
  for (size_t shift = 0; i < name.size(); ++i, shift += 8) {
    tail |= uint64_t{static_cast<unsigned char>(name[i])} << shift;
  }
  h = (h ^ tail) * 0x94D049BB133111EBull;
  h ^= h >> 29;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 32;
  return h;
}

// The slot holding the name, or the free slot where it belongs.
size_t NameTable::slot_of(std::string_view name, uint64_t hash) const {
  size_t mask = slots_.size() - 1;
  uint32_t tag = static_cast<uint32_t>(hash);
  for (size_t i = (hash >> 32) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.net < 0)
      return i;
    if (slot.hash == tag && this->name(slot.net) == name)
      return i;
  }
}

int NameTable::find(std::string_view name) const {
  if (slots_.empty())
    return -1;
  return slots_[slot_of(name, hash_of(name))].net;
}

void NameTable::prefetch(std::string_view name) const {
  if (slots_.empty())
    return;
  __builtin_prefetch(&slots_[(hash_of(name) >> 32) & (slots_.size() - 1)]);
}

int NameTable::add(std::string_view name) {
  if (static_cast<size_t>(size() + 1) * 2 > slots_.size())
    grow();
  uint64_t hash = hash_of(name);
  Slot& slot = slots_[slot_of(name, hash)];
  if (slot.net >= 0)
    return slot.net;
  slot.hash = static_cast<uint32_t>(hash);
  slot.net = size();
  hashes_.push_back(hash);
  text_.append(name);
  starts_.push_back(text_.size());
  return slot.net;
}

void NameTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.net < 0)
      continue;
    uint64_t hash = hash_of(name(slot.net));
    size_t i = (hash >> 32) & mask;
    while (slots_[i].net >= 0)
      i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

} // namespace ploxen

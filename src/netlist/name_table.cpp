#include "netlist/name_table.h"

#include <cstring>

namespace ploxen {

uint32_t NameTable::hash_of(std::string_view name) {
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
  return static_cast<uint32_t>(h >> 32);
}

// The slot holding the name, or the free slot where it belongs.
size_t NameTable::slot_of(std::string_view name, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.net < 0)
      return i;
    if (slot.hash == hash && this->name(slot.net) == name)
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
  __builtin_prefetch(&slots_[hash_of(name) & (slots_.size() - 1)]);
}

// At most half the slots are taken, so that a search meets a free slot soon.
void NameTable::reserve(size_t names) {
  size_t num_slots = slots_.empty() ? 64 : slots_.size();
  while (num_slots < 2 * names)
    num_slots *= 2;
  if (num_slots > slots_.size())
    grow_to(num_slots);
  starts_.reserve(names + 1);
}

int NameTable::add(std::string_view name) {
  if (static_cast<size_t>(size() + 1) * 2 > slots_.size())
    grow_to(slots_.empty() ? 64 : slots_.size() * 2);
  const uint32_t hash = hash_of(name);
  Slot& slot = slots_[slot_of(name, hash)];
  if (slot.net >= 0)
    return slot.net;
  slot.hash = hash;
  slot.net = size();
  text_.append(name);
  starts_.push_back(text_.size());
  return slot.net;
}

void NameTable::grow_to(size_t num_slots) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(num_slots, Slot{});
  const size_t mask = num_slots - 1;
  for (const Slot& slot : old) {
    if (slot.net < 0)
      continue;
    size_t i = slot.hash & mask;
    while (slots_[i].net >= 0)
      i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

} // namespace ploxen

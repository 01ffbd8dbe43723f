// The hashing and probing behind the name tables: names to ids 0, 1, 2, ... in the order the
// names are first added. The index keeps no text; each call is told how to read an id's name, so
// a table may keep its names however suits it (views into a file, copies back to back).
//
// Open addressing with linear probing, at most half the slots taken, so that a million names
// cost one flat array rather than a node per name. Ids never depend on the hash: the hash only
// decides where an id sits, and a table that lists its names lists them by id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace ploxen {

// Word-at-a-time multiply-xorshift: cheap on short names, linear on long ones. Inline, as every
// lookup of a reader's inner loop starts here.
inline uint32_t hash_name(std::string_view name) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  uint64_t tail = 0;
  for (size_t shift = 0; i < name.size(); ++i, shift += 8)
    tail |= uint64_t{static_cast<unsigned char>(name[i])} << shift;
  h = (h ^ tail) * 0x94D049BB133111EBull;
  h ^= h >> 29;
  // The upper half of a last product: the bits the multiplications mixed best.
  return static_cast<uint32_t>((h * 0xFF51AFD7ED558CCDull) >> 32);
}

class NameIndex {
public:
  static constexpr int32_t NONE = -1;

  // The id added under this name, or NONE. name_of(id) must give the name id was added under.
  template <class NameOf> int32_t find(std::string_view name, const NameOf& name_of) const {
    if (slots_.empty())
      return NONE;
    return slots_[slot_of(name, hash_name(name), name_of)].id;
  }

  // The id of the name; a new name gets the next id, size() before the call, and the caller
  // must make name_of give it from then on.
  template <class NameOf> int32_t add(std::string_view name, const NameOf& name_of) {
    return add(name, hash_name(name), name_of);
  }
  // The same with hash == hash_name(name) worked out already.
  template <class NameOf> int32_t add(std::string_view name, uint32_t hash, const NameOf& name_of) {
    if ((count_ + 1) * 2 > slots_.size())
      grow_to(slots_.empty() ? MIN_SLOTS : slots_.size() * 2);
    Slot& slot = slots_[slot_of(name, hash, name_of)];
    if (slot.id == NONE) {
      slot.hash = hash;
      slot.id = static_cast<int32_t>(count_++);
    }
    return slot.id;
  }

  // A hint that the name is about to be looked up: lets the lookups of one line overlap their
  // memory accesses, which is what a lookup in a table of a million names waits on.
  void prefetch(std::string_view name) const { prefetch(hash_name(name)); }
  // The same by the name's hash_name.
  void prefetch(uint32_t hash) const {
    if (!slots_.empty())
      __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  // The id in the first slot a name of this hash is looked for in, if its hash is this one, or
  // NONE: the id a lookup most likely compares its name with.
  int32_t first_candidate(uint32_t hash) const {
    if (slots_.empty())
      return NONE;
    const Slot& slot = slots_[hash & (slots_.size() - 1)];
    return slot.hash == hash ? slot.id : NONE;
  }
  // Makes room for this many names, so that the index need not grow while they are added.
  void reserve(size_t names);
  size_t size() const { return count_; }

private:
  static constexpr size_t MIN_SLOTS = 64;
  // A slot keeps its name's hash: a larger index places every id again from the slots alone,
  // and the hash is compared before the name itself.
  struct Slot {
    uint32_t hash = 0;
    int32_t id = NONE;
  };

  // The slot holding the name, or the free slot where it belongs.
  template <class NameOf>
  size_t slot_of(std::string_view name, uint32_t hash, const NameOf& name_of) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.id == NONE || (slot.hash == hash && name_of(slot.id) == name))
        return i;
    }
  }
  void grow_to(size_t num_slots);

  // Probed at random, one miss per lookup: on huge pages where the index is large.
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

} // namespace ploxen

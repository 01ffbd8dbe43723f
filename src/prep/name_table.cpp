#include "prep/name_table.h"

#include <cstring>

namespace ploxen::prep {

std::string_view NameArena::store(std::string_view text) {
  if (used_ + text.size() > capacity_) {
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

uint64_t hash_name(std::string_view name) {
  // 8 bytes at a time, mixed by multiplication: names are short and the table is large.
  uint64_t h = 0x9e3779b97f4a7c15ull ^ name.size();
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    h = (h ^ word) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  for (size_t shift = 0; i < name.size(); ++i, shift += 8)
    tail |= static_cast<uint64_t>(static_cast<unsigned char>(name[i])) << shift;
  h = (h ^ tail) * 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 29;
  return h;
}

void NameTable::reserve(size_t names) {
  names_.reserve(names);
  keys_.reserve(names);
  hashes_.reserve(names);
  size_t wanted = 16;
  while (wanted < names * 2)
    wanted *= 2;
  if (wanted > slots_.size()) {
    slots_.assign(wanted, NO_NET);
    for (size_t net = 0; net < keys_.size(); ++net) {
      size_t slot = hashes_[net] & (slots_.size() - 1);
      while (slots_[slot] != NO_NET)
        slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = static_cast<NetId>(net);
    }
  }
}

void NameTable::grow() {
  reserve(std::max<size_t>(16, keys_.size() * 2));
}

NetId NameTable::find(std::string_view name) const {
  if (slots_.empty())
    return NO_NET;
  const uint32_t hash = static_cast<uint32_t>(hash_name(name));
  for (size_t slot = hash & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
    const NetId net = slots_[slot];
    if (net == NO_NET)
      return NO_NET;
    if (hashes_[net] == hash && keys_[net] == name)
      return net;
  }
}

NetId NameTable::intern(std::string_view name) {
  if ((keys_.size() + 1) * 2 > slots_.size())
    grow();
  const uint32_t hash = static_cast<uint32_t>(hash_name(name));
  size_t slot = hash & (slots_.size() - 1);
  for (;; slot = (slot + 1) & (slots_.size() - 1)) {
    const NetId net = slots_[slot];
    if (net == NO_NET)
      break;
    if (hashes_[net] == hash && keys_[net] == name)
      return net;
  }
  const NetId net = static_cast<NetId>(keys_.size());
  slots_[slot] = net;
  keys_.push_back(name);
  names_.push_back(name);
  hashes_.push_back(hash);
  return net;
}

} // namespace ploxen::prep

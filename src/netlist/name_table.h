// The reader's symbol table: net names to net numbers, kept while the activity file is read.
//
// Net numbers are handed out in the order names are first added, from 0. Names are compared byte
// for byte. The table owns its names, back to back in one string.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/name_index.h"

namespace ploxen {

// Whether two names hold the same bytes: inline, a word at a time, as names are a dozen bytes
// and a call to memcmp costs more than comparing them.
inline bool same_name_bytes(std::string_view a, std::string_view b) {
  auto load32 = [](std::string_view text, size_t at) {
    uint32_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
  };
  auto load64 = [](std::string_view text, size_t at) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
  };
  const size_t n = a.size();
  if (n != b.size())
    return false;
  if (n < 4) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i])
        return false;
    return true;
  }
  if (n < 8) // two words that overlap cover the name
    return load32(a, 0) == load32(b, 0) && load32(a, n - 4) == load32(b, n - 4);
  for (size_t i = 0; i + 8 < n; i += 8)
    if (load64(a, i) != load64(b, i))
      return false;
  return load64(a, n - 8) == load64(b, n - 8);
}

class NameTable {
public:
  // The net number given to this name, or -1 when no net has it.
  int find(std::string_view name) const { return index_.find(name, NameOf{this}); }
  // The net number of the name; a new name gets the next number.
  int add(std::string_view name) { return add(name, hash_name(name)); }
  // The same with the name's hash_name worked out already.
  int add(std::string_view name, uint32_t hash);
  // A hint that the name is about to be looked up (see NameIndex::prefetch).
  void prefetch(std::string_view name) const { index_.prefetch(hash_name(name)); }
  void prefetch(uint32_t hash) const { index_.prefetch(hash); }
  // Later steps of the same hint, once the slot has been fetched: the start of the name found in
  // the name's first slot, then (once that has been fetched) its text.
  void prefetch_start(uint32_t hash) const {
    const int net = index_.first_candidate(hash);
    if (net >= 0)
      __builtin_prefetch(&starts_[net]);
  }
  void prefetch_text(uint32_t hash) const {
    const int net = index_.first_candidate(hash);
    if (net >= 0)
      __builtin_prefetch(text_.data() + starts_[net]);
  }
  // Makes room for this many names of this many characters in all, so that the table need not
  // grow while they are added.
  void reserve(size_t names, size_t characters = 0);
  int size() const { return static_cast<int>(starts_.size()) - 1; }
  std::string_view name(int net) const {
    return std::string_view(text_).substr(starts_[net], starts_[net + 1] - starts_[net]);
  }

private:
  // A stored name as the index compares it with the name looked up (see same_name_bytes).
  struct StoredName {
    std::string_view text;
    bool operator==(std::string_view other) const { return same_name_bytes(text, other); }
  };
  struct NameOf {
    const NameTable* table;
    StoredName operator()(int net) const { return {table->name(net)}; }
  };

  NameIndex index_;
  // All names back to back; name i is text_[starts_[i], starts_[i + 1]).
  std::string text_;
  std::vector<uint64_t> starts_{0};
};

} // namespace ploxen

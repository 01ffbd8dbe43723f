// The reader's symbol table: net names to net numbers, kept while the activity file is read.
//
// Net numbers are handed out in the order names are first added, from 0. Names are compared byte
// for byte. The table owns its names, back to back in one string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/name_index.h"

namespace ploxen {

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
  struct NameOf {
    const NameTable* table;
    std::string_view operator()(int net) const { return table->name(net); }
  };

  NameIndex index_;
  // All names back to back; name i is text_[starts_[i], starts_[i + 1]).
  std::string text_;
  std::vector<uint64_t> starts_{0};
};

} // namespace ploxen

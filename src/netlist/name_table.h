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
  int add(std::string_view name);
  // A hint that the name is about to be looked up (see NameIndex::prefetch).
  void prefetch(std::string_view name) const { index_.prefetch(name); }
  // Makes room for this many names, so that the table need not grow while they are added.
  void reserve(size_t names);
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

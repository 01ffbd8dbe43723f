// The reader's symbol table: net names to net numbers, kept while the activity file is read.
#pragma once

#include <string_view>

namespace ploxen {

class NameTable {
 public:
  // The net number given to this name, or -1 when no net has it.
  int find(std::string_view name) const;
  // (the reader adds whatever members it needs to fill the table)
};

}  // namespace ploxen

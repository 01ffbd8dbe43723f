#include "netlist/name_table.h"

namespace ploxen {

void NameTable::reserve(size_t names, size_t characters) {
  index_.reserve(names);
  starts_.reserve(names + 1);
  text_.reserve(characters);
}

int NameTable::add(std::string_view name, uint32_t hash) {
  const int net = index_.add(name, hash, NameOf{this});
  if (net == size()) {
    text_.append(name);
    starts_.push_back(text_.size());
  }
  return net;
}

} // namespace ploxen

// Net names of one netlist: each distinct name gets a number in order of first sight. Names are
// views; their text lives in the file buffer or in a NameArena that outlives the table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ploxen::prep {

using NetId = int32_t;
constexpr NetId NO_NET = -1;

// Stable storage for names made by the program (flattened paths, replacements).
class NameArena {
public:
  std::string_view store(std::string_view text);

private:
  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t used_ = 0, capacity_ = 0;
};

class NameTable {
public:
  NetId find(std::string_view name) const;
  // The name's number, a new one if the name is new (the view must stay valid).
  NetId intern(std::string_view name);
  std::string_view name(NetId net) const { return names_[net]; }
  // Changes what name() shows; lookups still go by the name the net was interned under.
  void rename(NetId net, std::string_view name) { names_[net] = name; }
  // The name the net was interned under, whatever it was renamed to since.
  std::string_view interned_name(NetId net) const { return keys_[net]; }
  size_t size() const { return names_.size(); }
  void reserve(size_t names);

private:
  void grow();
  std::vector<std::string_view> names_;
  std::vector<std::string_view> keys_;
  std::vector<NetId> slots_; // open addressing, NO_NET = empty
  std::vector<uint32_t> hashes_;
};

uint64_t hash_name(std::string_view name);

} // namespace ploxen::prep

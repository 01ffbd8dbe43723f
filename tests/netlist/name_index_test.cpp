#include "support/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlist/deferred_name_adds.h"
#include "netlist/name_table.h"
#include "prep/name_table.h"

namespace ploxen {
namespace {

// Names that a careless hash or comparison mixes up: prefixes of one another, the same bytes
// in another length, NUL bytes, and long names that differ only in their last word or tail.
std::vector<std::string> tricky_names() {
  using namespace std::string_literals;
  return {""s,
          "a"s,
          "a\0"s,
          "\0"s,
          "ab"s,
          "abcdefgh"s,
          "abcdefghi"s,
          "abcdefgh\0"s,
          "top.sub[0].net_00000001"s,
          "top.sub[0].net_00000002"s,
          "top.sub[1].net_00000001"s,
          std::string(300, 'x'),
          std::string(299, 'x') + "y"};
}

// Many names that fill the index past several growths, each also added again later.
std::vector<std::string> many_names() {
  std::vector<std::string> names = tricky_names();
  for (int i = 0; i < 5000; ++i)
    names.push_back("n" + std::to_string(i * 7919 % 100003));
  return names;
}

struct Table {
  NameIndex index;
  std::vector<std::string> names;
  std::string_view name_of(int32_t id) const { return names[id]; }
  int32_t add(const std::string& name) {
    const int32_t id = index.add(name, [this](int32_t i) { return name_of(i); });
    if (static_cast<size_t>(id) == names.size())
      names.push_back(name);
    return id;
  }
  int32_t find(std::string_view name) const {
    return index.find(name, [this](int32_t i) { return name_of(i); });
  }
};

TEST(NameIndex, NumbersNamesInOrderOfFirstSightWhateverTheRoomMade) {
  const std::vector<std::string> names = many_names();
  for (size_t reserved : {size_t{0}, size_t{3}, names.size(), 10 * names.size()}) {
    SCOPED_TRACE("reserved " + std::to_string(reserved));
    Table table;
    table.index.reserve(reserved);
    for (size_t i = 0; i < names.size(); ++i)
      ASSERT_EQ(table.add(names[i]), static_cast<int32_t>(i)) << names[i];
    for (size_t i = names.size(); i-- > 0;) {
      ASSERT_EQ(table.add(names[i]), static_cast<int32_t>(i)) << names[i];
      ASSERT_EQ(table.find(names[i]), static_cast<int32_t>(i)) << names[i];
    }
    EXPECT_EQ(table.index.size(), names.size());
    for (const char* absent : {"b", "abcdefg", "abcdefghij", "n100003", "top.sub[2].net_00000001"})
      EXPECT_EQ(table.find(absent), NameIndex::NONE) << absent;
  }
}

TEST(NameIndex, EmptyIndexFindsNothing) {
  const NameIndex index;
  index.prefetch("a");
  EXPECT_EQ(index.find("", [](int32_t) { return std::string_view(); }), NameIndex::NONE);
  EXPECT_EQ(index.size(), 0u);
}

// The two tables over the index: the netlist's owns copies of its names, prep's keeps the name
// a net was interned under apart from the one it shows.
TEST(NameIndex, BothTablesKeepTheirOwnFaces) {
  const std::vector<std::string> names = tricky_names();
  NameTable owned;
  prep::NameTable viewed;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string copy = names[i]; // the owned table must not keep the caller's bytes
    EXPECT_EQ(owned.add(copy), static_cast<int>(i));
    copy.assign(copy.size(), '?');
    EXPECT_EQ(viewed.intern(names[i]), static_cast<prep::NetId>(i));
  }
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(owned.name(static_cast<int>(i)), names[i]);
    EXPECT_EQ(owned.find(names[i]), static_cast<int>(i));
  }
  viewed.rename(1, "renamed");
  EXPECT_EQ(viewed.name(1), "renamed");
  EXPECT_EQ(viewed.interned_name(1), "a");
  EXPECT_EQ(viewed.find("a"), 1);
  EXPECT_EQ(viewed.find("renamed"), prep::NO_NET);
  EXPECT_EQ(viewed.intern("a"), 1);
  EXPECT_EQ(viewed.size(), names.size());
}

// Adds held back for their lookups to be fetched meanwhile give every name the number a direct
// add gives it, in the same order, wherever the names run out: before the first add is due,
// within the pipeline or long after it is full; a repeated name may still be waiting when it
// comes again. Each number reaches the place its name was given for, in the order given.
TEST(NameIndex, DeferredAddsNumberAsDirectAdds) {
  std::vector<std::string> names = many_names();
  for (size_t i = 0; i < 2000; ++i)
    names.push_back(names[i * 31 % names.size()]);
  for (const char* repeated : {"a", "a", "ab", "a"})
    names.push_back(repeated);
  for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{25}, size_t{40}, names.size()}) {
    SCOPED_TRACE("names " + std::to_string(count));
    NameTable direct;
    std::vector<int> expected;
    for (size_t i = 0; i < count; ++i)
      expected.push_back(direct.add(names[i]));
    NameTable table;
    std::vector<int> nets(count, -1);
    std::vector<int> delivery_order;
    DeferredNameAdds adds(table, [&](uint64_t tag, int net) {
      nets[tag] = net;
      delivery_order.push_back(static_cast<int>(tag));
    });
    for (size_t i = 0; i < count; ++i)
      adds.add(names[i], i);
    adds.finish();
    EXPECT_EQ(nets, expected);
    for (size_t i = 0; i < delivery_order.size(); ++i)
      ASSERT_EQ(delivery_order[i], static_cast<int>(i));
    ASSERT_EQ(table.size(), direct.size());
    for (int net = 0; net < table.size(); ++net)
      EXPECT_EQ(table.name(net), direct.name(net));
  }
}

} // namespace
} // namespace ploxen

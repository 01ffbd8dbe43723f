#include "support/compact_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ploxen {
namespace {

using namespace std::string_literals;

// Lengths on both sides of the 15 characters kept in place, and a NUL inside.
std::vector<std::string> names() {
  return {""s,
          "a"s,
          std::string(14, 'b'),
          std::string(15, 'c'),
          std::string(16, 'd'),
          std::string(300, 'e'),
          "x\0y"s,
          std::string(20, 'f') + "\0"s + "g"s};
}

void expect_holds(const CompactName& name, const std::string& text) {
  EXPECT_EQ(name.size(), text.size());
  EXPECT_EQ(name.empty(), text.empty());
  EXPECT_EQ(name.view(), text);
  EXPECT_EQ(std::string_view(name.c_str(), text.size() + 1),
            std::string_view(text.c_str(), text.size() + 1))
      << "the text and its NUL";
}

TEST(CompactName, KeepsEveryTextThroughCopiesMovesAndSwaps) {
  for (const std::string& text : names()) {
    SCOPED_TRACE(text.size());
    const CompactName name(text);
    expect_holds(name, text);
    CompactName copy = name;
    expect_holds(copy, text);
    CompactName moved = std::move(copy);
    expect_holds(moved, text);
    expect_holds(copy, ""); // NOLINT: a moved-from name is empty
    for (const std::string& other : names()) {
      CompactName target(other);
      target = name;
      expect_holds(target, text);
      target = std::move(moved);
      expect_holds(target, text);
      moved = target;
      CompactName a(other);
      swap(a, target);
      expect_holds(a, text);
      expect_holds(target, other);
    }
  }
}

TEST(CompactName, AssignsFromItsOwnTextComparesAndJoins) {
  for (const std::string& text : names()) {
    SCOPED_TRACE(text.size());
    CompactName name(text);
    name = name.view().substr(text.size() / 2);
    expect_holds(name, text.substr(text.size() / 2));
    CompactName self(text);
    const CompactName& same = self;
    self = same;
    expect_holds(self, text);
    EXPECT_TRUE(self == CompactName(text));
    EXPECT_TRUE(self == text);
    EXPECT_FALSE(self == text + "z");
    EXPECT_FALSE(self == CompactName(text + "z"));
  }
  EXPECT_TRUE(CompactName("clk") == "clk");
  EXPECT_TRUE(CompactName("clk") != "pclk");
  const CompactName long_name(std::string(20, 'n'));
  EXPECT_EQ("net " + long_name + "!", "net " + std::string(20, 'n') + "!");
  EXPECT_EQ(std::string("<") + CompactName("a") + std::string(">"), "<a>");
}

} // namespace
} // namespace ploxen

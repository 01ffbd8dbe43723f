// The line that sends a refused netlist to ploxen-prep: given for each construct that ploxen-prep
// rewrites, at its line, after the reader's own messages; never for a netlist that is read, nor
// for one that ploxen-prep refuses as well.
#include <gtest/gtest.h>

#include "netlist/prep_hint.h"
#include "netlist_test_util.h"

namespace ploxen::test {
namespace {

struct HintCase {
  const char* name;
  int lut_size;
  std::string text;
  const char* reason; // null: no hint
};

const std::string kHead = ".model m\n.inputs a b clk\n.outputs z\n"; // lines 1-3
const std::string kTail = ".names a b z\n11 1\n.end\n";

TEST(PrepHint, NamesTheFirstConstructThatPloxenPrepRewrites) {
  const HintCase cases[] = {
      {"yosys's constant, unused", 4, kHead + ".names $false\n" + kTail,
       "line 4 has yosys's constant $false"},
      {"yosys's undriven constant", 4, kHead + ".names a $undef z\n1- 1\n.end\n",
       "line 4 has yosys's constant $undef"},
      {"hierarchy", 4,
       kHead + ".subckt inv i=a o=z\n.end\n.model inv\n.inputs i\n.outputs o\n.names i o\n0 1\n"
               ".end\n",
       "line 4 has .subckt"},
      {"second model without instances", 4, kHead + kTail + ".model spare\n.end\n",
       "line 7 is a second .model line"},
      {".conn", 4, kHead + ".conn a z\n.end\n", "line 4 has .conn"},
      {"yosys cell as .gate", 4, kHead + ".gate $_DFF_P_ C=clk D=a Q=z\n.end\n",
       "line 4 has .gate"},
      {"annotation", 4, kHead + ".attr src \"x.v:1\"\n" + kTail, "line 4 has .attr"},
      {"latch as ABC writes it", 4, kHead + ".latch a z 0\n.end\n",
       "line 4 has a .latch with 3 fields, not 5"},
      {"latch continued over two lines", 4, kHead + ".latch a \\\nz\n.end\n",
       "line 4 has a .latch with 2 fields, not 5"},
      {"latch without a control", 4, kHead + ".latch a z re NIL 0\n.end\n",
       "line 4 has a .latch clocked by NIL"},
      {"tab in a row", 4, kHead + ".names a b z\n11\t1\n.end\n",
       "line 5 has a truth-table row with a tab"},
      {"indented row", 4, kHead + ".names a b z\n 11 1\n.names a d\n1 1\n.end\n",
       "line 5 has a truth-table row that starts with a blank"},
      {"reserved name", 4, kHead + ".names a open\n1 1\n.names open z\n1 1\n.end\n",
       "line 4 has the reserved name open"},
      {"second .outputs line", 4, kHead + ".outputs y\n.names a y\n1 1\n" + kTail,
       "line 4 is a second .outputs line"},
      {"over-long line", 4, kHead + ".names a b " + std::string(290, 'n') + "\n.end\n",
       "line 4 is longer than 298 characters"},
      {"over-long comment", 4, kHead + "#" + std::string(298, 'c') + "\n" + kTail,
       "line 4 is longer than 298 characters"},
      {"no final newline", 4, kHead + ".names a b z\n11 1\n.end",
       "line 6 has no newline at its end"},
      {"CR LF", 4, ".model m\r\n.inputs a\r\n.outputs a\r\n.end\r\n", "line 1 ends in CR LF"},
      {"no .end", 4, kHead + ".names a b z\n11 1\n", "there is no .end line"},
      // Found by the checks, not in the text: a LUT or latch that nothing reads.
      {"dead LUT", 4, kHead + ".names a d\n1 1\n" + kTail, "net d drives nothing"},
      {"dead latch", 4, kHead + ".latch a q re clk 0\n" + kTail, "net q drives nothing"},
      // Refused for what ploxen-prep refuses too, or for nothing it rewrites.
      {"two drivers", 4, kHead + ".names a z\n1 1\n" + kTail, nullptr},
      {"too many signals on .names", 4,
       ".model m\n.inputs a b c d e f g h\n.outputs z\n.names a b c d e f g h z\n.end\n", nullptr},
      {"LUT wider than K", 2, kHead + ".names a b clk z\n111 1\n.end\n", nullptr},
      {"latch with six fields", 4, kHead + ".latch a z re clk 0 1\n.end\n", nullptr},
      {"construct only in a comment", 4, kHead + "# .subckt $false\n.names a z\n1 1\n" + kTail,
       nullptr},
      {"NUL byte", 4, kHead + ".subckt x\n" + std::string(1, '\0') + "\n", nullptr},
      {"empty file", 4, "", nullptr},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadOutcome r = read_blif(c.text, c.lut_size);
    ASSERT_EQ(r.status, 1) << r.out;
    if (c.reason == nullptr) {
      EXPECT_EQ(r.err.find("ploxen-prep"), std::string::npos) << r.err;
      continue;
    }
    const std::string hint = std::string("Hint:  this netlist needs ploxen-prep first (") +
                             c.reason + "): ploxen-prep input.blif prepared.blif\n";
    // One line, after whatever the reader wrote itself.
    ASSERT_GE(r.err.size(), hint.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - hint.size()), hint);
    EXPECT_EQ(r.err.find("Hint:"), r.err.size() - hint.size()) << r.err;
  }
}

// A netlist that is read needs no hint, whatever its text holds.
TEST(PrepHint, NeverFollowsANetlistThatIsRead) {
  const std::string text = kHead + ".names a b z\n 11 1\n.end\n"; // an indented row
  ASSERT_TRUE(find_prep_construct(text).has_value());
  const ReadOutcome r = read_blif(text);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

} // namespace
} // namespace ploxen::test

#include <gtest/gtest.h>

#include "netlist_test_util.h"

namespace ploxen::test {
namespace {

using Nets = std::vector<int>;
// Keeps the expected pin lists short; it marks a slot with no net.
constexpr int O = OPEN;

// The LUT before the pads in the file, a latch, and a net read by two LUTs.
const char* const kSmall = ".model top\n"
                           ".names a b x\n"
                           "11 1\n"
                           ".inputs a b clk\n"
                           ".outputs y\n"
                           ".latch x q re clk 0\n"
                           ".names q a y\n"
                           "1- 1\n"
                           ".end\n";

// The first .names line stands before .inputs, yet its output x becomes net 4, because the pads
// claim a, b, clk and y first. In the same way pads fill blocks 0 to 3 and the logic starts at 4.
TEST(BlifReader, NumbersPadsFirstAndNetsByFirstAppearance) {
  ReadOutcome r = read_blif(kSmall);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const Netlist& n = r.netlist;
  EXPECT_EQ(n.model, "top");
  EXPECT_EQ(n.num_p_inputs, 3);
  EXPECT_EQ(n.num_p_outputs, 1);
  EXPECT_EQ(n.num_luts, 2);
  EXPECT_EQ(n.num_latches, 1);

  const std::vector<std::string> net_names{"a", "b", "clk", "y", "x", "q"};
  // Each list starts with the driver, and the sinks follow in block order. Net y is {6, 3}: LUT 6
  // drives it, so output pad 3 comes second despite its lower number.
  const std::vector<Nets> pins{{0, 4, 6}, {1, 4}, {2, 5}, {6, 3}, {4, 5}, {5, 6}};
  // An ASSERT, because the loop below indexes six nets and a wrong count must stop the test first.
  ASSERT_EQ(n.num_nets(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(n.nets[i].name, net_names[i]);
    EXPECT_EQ(n.nets[i].num_pins, static_cast<int>(pins[i].size()));
    EXPECT_EQ(pins_of(n, i), pins[i]) << "net " << i;
  }

  struct Expected {
    std::string name;
    BlockType type;
    int pin_count;
    Nets nets; // nets[0] .. nets[K+1]; pads: nets[0] only
  };
  // With K = 4 a logic block has K+2 = 6 slots: the output, four inputs and the clock. Latch q
  // holds x in its first input slot and clk in slot 5, which stays open for a LUT. pin_count
  // covers the connected slots only.
  const std::vector<Expected> blocks{
      {"a", INPAD, 1, {0}},
      {"b", INPAD, 1, {1}},
      {"clk", INPAD, 1, {2}},
      {"out:y", OUTPAD, 1, {3}},
      {"x", LUT, 3, {4, 0, 1, O, O, O}},
      {"q", LATCH, 3, {5, 4, O, O, O, 2}},
      {"y", LUT, 3, {3, 5, 0, O, O, O}},
  };
  ASSERT_EQ(n.num_blocks(), 7);
  for (int i = 0; i < 7; ++i) {
    const Block& b = n.blocks[i];
    const Expected& e = blocks[i];
    EXPECT_EQ(b.name, e.name);
    EXPECT_EQ(b.type, e.type);
    EXPECT_EQ(b.pin_count, e.pin_count);
    // Compares just as many slots as the expected list has, so for a pad only nets[0] is checked.
    EXPECT_EQ(Nets(b.nets.begin(), b.nets.begin() + e.nets.size()), e.nets) << "block " << i;
  }
  // x is 1 when both of its inputs are, and these are the two highest of four index bits: entries
  // 12 to 15. y depends on its first input q alone, which gives entries 8 to 15.
  EXPECT_EQ(n.function(4), "0000000000001111");
  EXPECT_EQ(n.function(6), "0000000011111111");
  // A latch has no truth table, and -1 says so.
  EXPECT_EQ(n.blocks[5].function, -1);
  EXPECT_EQ(consistency_problems(n, 4), "");
}

TEST(BlifReader, RepeatedInputsAndContinuedDirectives) {
  // A net on two inputs of one LUT occurs twice among the sinks; continued .inputs and .names
  // lines count their continuation lines.
  ReadOutcome r = read_blif(
      ".model m\n.inputs a \\\n b\n.outputs z\n.names a a \\\n\\\n b z\n1-1 1\n.end\n", 4);
  ASSERT_EQ(r.status, 0) << r.out;
  const Netlist& n = r.netlist;
  ASSERT_EQ(n.num_blocks(), 4);
  // a fills input slots 1 and 2 and b slot 3, so the pin list of net a names block 3 twice.
  EXPECT_EQ(nets_of(n.blocks[3], 4), (Nets{2, 0, 0, 1, O, O}));
  EXPECT_EQ(pins_of(n, 0), (Nets{0, 3, 3}));
  // Row 1-1 needs the index bits worth 8 and 2, which gives entries 10, 11, 14 and 15. The second
  // a counts as a free input although it is the same net as the first.
  EXPECT_EQ(n.function(3), "0000000000110011");
}

// function has 2^K characters even when the LUT uses fewer than K inputs.
struct TableCase {
  int lut_size;
  std::string lut; // the .names line's signals, output last
  std::string rows;
  std::string function;
};

// Wraps one LUT in a complete netlist: the last signal becomes an output pad and those before it
// input pads. c.lut must name at least the output, since names.back() needs an element.
std::string netlist_with_lut(const TableCase& c) {
  std::string inputs;
  std::istringstream signals(c.lut);
  std::vector<std::string> names;
  for (std::string s; signals >> s;)
    names.push_back(s);
  for (size_t i = 0; i + 1 < names.size(); ++i)
    inputs += " " + names[i];
  // A constant generator has no inputs of its own, so the netlist gets a pad i. It stays unused,
  // which the reader warns about without failing.
  return ".model t\n.inputs" + inputs + (names.size() == 1 ? " i" : "") + "\n.outputs " +
         names.back() + "\n.names " + c.lut + "\n" + c.rows + ".end\n";
}

TEST(BlifReader, TruthTables) {
  const std::string ones32(32, '1');
  // The fifth input is the lowest index bit, so the row ----0 sets the even entries.
  std::string even32;
  for (int i = 0; i < 16; ++i)
    even32 += "10";
  // At K = 6 the row 1-1 needs the bits worth 32 and 8. That gives entries 40 to 47 and, with the
  // free bit worth 16 set, 56 to 63.
  std::string k6_pattern(64, '0');
  for (int m : {40, 41, 42, 43, 44, 45, 46, 47, 56, 57, 58, 59, 60, 61, 62, 63}) {
    k6_pattern[m] = '1';
  }
  std::string k7_ends(128, '0');
  k7_ends[0] = k7_ends[127] = '1';
  // Entries that no row covers become 1 only if every row has the value 0. Rows 0- and 11, both 0,
  // therefore leave entry 2 at 1. Rows apply in order: 1- with value 1 sets entries 2 and 3, then
  // 11 with value 0 clears entry 3, and the uncovered entries 0 and 1 stay 0, giving 0010.
  const TableCase cases[] = {
      {2, "a b z", "11 1\n", "0001"},
      {2, "a b z", "0- 1\n-0 1\n", "1110"},
      {3, "a b z", "11 1\n", "00000011"},
      {4, "a b z", "11 1\n", "0000000000001111"}, // short row: the rest are don't-cares
      {4, "a b z", "-1 1 # on\n", "0000111100001111"},
      {4, "a b z", " 11 1\n", std::string(16, '1')}, // a leading blank: all '-'
      {4, "a b z", "11 0\n", "1111111111110000"},    // OFF-set: 1 wherever no row covers
      {2, "a b z", "0- 0\n11 0\n", "0010"},
      {3, "a b c z", "1-- 0\n-1- 0\n", "11000000"},
      {2, "a b z", "1- 1\n11 0\n", "0010"}, // mixed phases: each row writes its own value
      {2, "a b z", "11 0\n1- 1\n", "0011"},
      {2, "a b z", "11 0\nx1 1\n", "0000"}, // a row that covers nothing still decides the phase
      {2, "a b z", "x1 0\n", "1111"},
      {2, "a b z", "111\n", "0001"},                 // the character after K positions
      {2, "a b z", "11\t1\n", "000\t"},              // a tab is a value like any other
      {4, "a b z", "1\t 1\n", std::string(16, '0')}, // ... and covers nothing as an input
      {4, "a b z", "x1 1\n", std::string(16, '0')},
      {5, "a b c d e z", "----0 1\n", even32},
      {5, "a b c d e z", "----- 1\n", ones32},
      {6, "a b c z", "1-1 1\n", k6_pattern},
      {7, "a b c d e f g z", "1111111 1\n0000000 1\n", k7_ends},
      {4, "z", "1\n", std::string(16, '1')}, // constant generators
      {4, "z", "  1\n", std::string(16, '1')},
      {4, "z", "0\n", std::string(16, '0')},
      {4, "z", "\n# nothing\n1 0\n", std::string(16, '1')}, // rows after empty lines count
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.lut + " / " + c.rows);
    ReadOutcome r = read_blif(netlist_with_lut(c), c.lut_size);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Pads come first and there is a single logic block, so the LUT is the last block.
    int lut = r.netlist.num_blocks() - 1;
    EXPECT_EQ(r.netlist.function(lut), c.function);
  }
}

TEST(BlifReader, EachLutStartsItsOwnTable) {
  // If entry 3 of y were carried over into the next table, z would read 1001 instead of 1000.
  ReadOutcome ok = read_blif(
      ".model t\n.inputs a b\n.outputs y z\n.names a b y\n11 1\n.names a b z\n00 1\n.end\n", 2);
  ASSERT_EQ(ok.status, 0);
  EXPECT_EQ(ok.netlist.function(4), "0001");
  EXPECT_EQ(ok.netlist.function(5), "1000");
}

// An OFF-set cover is complete only when its rows end: at the next LUT, at any other directive,
// and at the end of the file.
TEST(BlifReader, OffSetCoversEndWhereTheirRowsEnd) {
  // Five pads take blocks 0 to 4, so x, y, the latch and z are blocks 5, 6, 7 and 8.
  const std::string head = ".model t\n.inputs a b\n.outputs x y z\n";
  // The rows of x end at the next .names and those of z at .end, and both fill their uncovered
  // entries with 1. y has a row with value 1 as well, so its uncovered entries 2 and 3 stay 0.
  ReadOutcome r = read_blif(head + ".names a b x\n11 0\n.names a b y\n00 0\n01 1\n"
                                   ".latch x q re a 0\n.names q b z\n1- 0\n.end\n",
                            2);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.netlist.function(5), "1110");
  EXPECT_EQ(r.netlist.function(6), "0100");
  EXPECT_EQ(r.netlist.function(8), "1100");
}

// The line that sends a netlist the reader refuses to ploxen-prep, when that would help.
std::string prep_hint(const std::string& reason) {
  return "Hint:  this netlist needs ploxen-prep first (" + reason +
         "): ploxen-prep input.blif prepared.blif\n";
}

// out and err are compared in full, so the wording, the order of the messages and the stream each
// one goes to are all fixed by these cases.
struct MessageCase {
  const char* name;
  int lut_size;
  std::string text;
  std::string out;
  std::string err;
  int status;
};

TEST(BlifReader, WarningsAndErrors) {
  const MessageCase cases[] = {
      {"two drivers", 4,
       ".model m\n.inputs a\n.outputs z\n.names a z\n1 1\n.names a z\n0 1\n.end\n",
       "Warning:  net z has 2 signals driving it.\n"
       "Found 1 fatal errors in the input netlist.\n",
       "", 1},
      {"second .inputs line makes no pads", 4,
       ".model m\n.inputs a\n.outputs z\n.inputs b\n.names a b\n1 1\n.names b z\n1 1\n.end\n",
       "Warning:  found 2 .inputs lines; expected 1.\n"
       "Found 1 fatal errors in the input netlist.\n",
       prep_hint("line 4 is a second .inputs line"), 1},
      {"second .inputs name without driver", 4,
       ".model m\n.inputs a\n.inputs b\n.outputs z\n.names a b z\n11 1\n.end\n",
       "Error:  Net #2 (b) has no driver and will cause\nmemory corruption.\n",
       prep_hint("line 3 is a second .inputs line"), 1},
      {"net checks in net order, then block checks", 2,
       ".model m\n.inputs a b c unused\n.outputs z\n.names a b c open\n111 1\n"
       ".names open k z\n11 1\n.names k\n1\n.names a dangling\n1 1\n.end\n",
       "Warning:  Input unused is unused; removing it.\n"
       "Warning:  net #5 has the reserved name open.\n"
       "Warning:  net dangling has no fanout.\n"
       "Warning:  logic block #5 with output open has 4 pins.\n"
       "Warning:  logic block #7 with output k has only 1 pin.\n"
       "\tPin is an output -- may be a constant generator.\n"
       "\tNon-fatal error.\n"
       "Found 3 fatal errors in the input netlist.\n",
       "Hint:  the widest LUT has 3 inputs (logic block #5 with output open): run with "
       "-lut_size 3, or map the netlist to 2-input LUTs.\n" +
           prep_hint("line 4 has the reserved name open"),
       1},
      {"directive counts come first", 4, ".inputs a\n.names a z\n1 1\n.end\n.end\n",
       "Warning:  found 0 .outputs lines; expected 1.\n"
       "Warning:  found 0 .model lines; expected 1.\n"
       "Warning:  found 2 .end lines; expected 1.\n"
       "Warning:  net z has no fanout.\n"
       "Found 4 fatal errors in the input netlist.\n",
       prep_hint("net z drives nothing"), 1},
      {"unused input alone is not fatal", 4,
       ".model m\n.inputs a u\n.outputs z\n.names a z\n1 1\n.end\n",
       "Warning:  Input u is unused; removing it.\n", "", 0},
      {"nine signals on .names", 4,
       ".model m\n.inputs a b c d e f g h\n.outputs z\n.names a b c d e f g h z\n.end\n", "",
       "Error:  LUT #9 has 7 inputs.  Increase MAXLUT or check the netlist, line 4.\n", 1},
      {"eight signals are read, then found too many for K", 4,
       ".model m\n.inputs a b c d e f g\n.outputs z\n.names a b c d e f g z\n.end\n",
       "Warning:  logic block #8 with output z has 8 pins.\n"
       "Found 1 fatal errors in the input netlist.\n",
       "Hint:  the widest LUT has 7 inputs (logic block #8 with output z): run with -lut_size 7, "
       "or map the netlist to 4-input LUTs.\n",
       1},
      // The widest LUT, the first of that width, however many are too wide.
      {"LUTs wider than K", 3,
       ".model m\n.inputs a b c d e\n.outputs x y z\n.names a b c d x\n1111 1\n"
       ".names a b c d e y\n11111 1\n.names a b c d e z\n11111 1\n.end\n",
       "Warning:  logic block #8 with output x has 5 pins.\n"
       "Warning:  logic block #9 with output y has 6 pins.\n"
       "Warning:  logic block #10 with output z has 6 pins.\n"
       "Found 3 fatal errors in the input netlist.\n",
       "Hint:  the widest LUT has 5 inputs (logic block #9 with output y): run with -lut_size 5, "
       "or map the netlist to 3-input LUTs.\n",
       1},
      {".latch with four tokens", 4, ".model m\n.inputs a clk\n.latch a q re clk\n.end\n", "",
       "Error:  .latch does not have 5 parameters.\ncheck the netlist, line 3.\n" +
           prep_hint("line 3 has a .latch with 4 fields, not 5"),
       1},
      {".latch with six tokens over a continuation", 4,
       ".model m\n.inputs a clk\n.latch a q re \\\nclk 0 1\n.end\n", "",
       "Error:  .latch does not have 5 parameters.\ncheck the netlist, line 4.\n", 1},
      {".names without signals", 4, ".model m\n.inputs a\n.names\n.end\n",
       "Error:  .names line with no signals, line 3.\n", "", 1},
      {"row without .names before it", 4,
       ".model m\n.inputs a\n.outputs z\n.names a z\n1 1\n.latch a q re a 0\n1 1\n.end\n",
       "error: function line in wrong place", "", 1},
      // That message ends without a newline: a hint after it starts on a line of its own where
      // both streams meet on a terminal.
      {"row without .names before it, then a construct for ploxen-prep", 4,
       ".model m\n.inputs a\n.outputs z\n.names a z\n1 1\n.latch a q re a 0\n1 1\n"
       ".subckt inv i=a o=z\n.end\n",
       "error: function line in wrong place", "\n" + prep_hint("line 8 has .subckt"), 1},
      {"row ending inside the input part", 4,
       ".model m\n.inputs a b\n.outputs z\n.names a b z\n1#1 1\n.end\n",
       "Error:  truth table row without an output value, line 5.\n", "", 1},
      {"row ending after the input part", 2,
       ".model m\n.inputs a b\n.outputs z\n.names a b z\n11 1\n11\n.end\n",
       "Error:  truth table row without an output value, line 6.\n", "", 1},
      {"row with blanks but no value", 2,
       ".model m\n.inputs a b\n.outputs z\n.names a b z\n11   \n.end\n",
       "Error:  truth table row without an output value, line 5.\n", "", 1},
      {"over-long line found before the pads", 4,
       ".model m\n" + std::string(299, 'x') + "\n.inputs a\n",
       "Error on line 2 -- line is too long for input buffer.\n"
       "All lines must be at most 298 characters long.\n"
       "The problem could also be caused by a missing newline.\n",
       prep_hint("line 2 is longer than 298 characters"), 1},
      {"missing final newline", 4, ".model m\n.inputs a\n.outputs z\n.names a z\n1 1\n.end",
       "Error on line 6 -- line is too long for input buffer.\n"
       "All lines must be at most 298 characters long.\n"
       "The problem could also be caused by a missing newline.\n",
       prep_hint("line 6 has no newline at its end"), 1},
      {"empty file", 4, "",
       "Warning:  found 0 .inputs lines; expected 1.\n"
       "Warning:  found 0 .outputs lines; expected 1.\n"
       "Warning:  found 0 .model lines; expected 1.\n"
       "Warning:  found 0 .end lines; expected 1.\n"
       "Found 4 fatal errors in the input netlist.\n",
       "", 1},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOutcome r = read_blif(c.text, c.lut_size);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(BlifReader, UnusedInputIsMarkedForRemoval) {
  ReadOutcome r = read_blif(".model m\n.inputs a u\n.outputs z\n.names a z\n1 1\n.end\n");
  ASSERT_EQ(r.status, 0);
  // The pad is still counted and keeps its block number; the mark is its type EMPTY, and its net
  // has OPEN in the driver's place.
  EXPECT_EQ(r.netlist.num_p_inputs, 2);
  EXPECT_EQ(r.netlist.blocks[1].type, EMPTY);
  EXPECT_EQ(pins_of(r.netlist, 1), (Nets{OPEN}));
}

TEST(BlifReader, ConstantGeneratorHasOnlyItsOutput) {
  ReadOutcome r =
      read_blif(".model m\n.inputs a\n.outputs z y\n.names z\n1\n.names a y\n1 1\n.end\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Warning:  logic block #3 with output z has only 1 pin.\n"
                   "\tPin is an output -- may be a constant generator.\n"
                   "\tNon-fatal error.\n");
  // Pads a, z and y take nets 0, 1 and 2, so the generator's output is net 1. Its input and clock
  // slots all stay open, hence the pin count of 1.
  EXPECT_EQ(nets_of(r.netlist.blocks[3], 4), (Nets{1, O, O, O, O, O}));
  EXPECT_EQ(r.netlist.blocks[3].pin_count, 1);
}

TEST(BlifReader, ByteValuesAndLongNamesAreKept) {
  // Bytes above 127 that do not form valid UTF-8: a name has to come back byte for byte, without
  // any decoding.
  std::string name = "n\xe9\x80\xff";
  std::string longest(289, 'w'); // ".outputs " and this name make 298 characters
  // In .names the long name needs a line of its own. After the 4-byte input name the line would
  // have 7 + 4 + 1 + 289 = 301 characters, over the limit of 298, which applies to each line of a
  // continued directive separately.
  ReadOutcome r = read_blif(".model m\n.inputs " + name + "\n.outputs " + longest + "\n.names " +
                            name + " \\\n" + longest + "\n1 1\n.end\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.netlist.nets[0].name, name);
  EXPECT_EQ(r.netlist.nets[1].name, longest);
}

} // namespace
} // namespace ploxen::test

// Damaged ".net" and truth-table files: each damage is found and reported with the right message,
// and the undamaged files pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_fixture.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

// Which of the two texts a damage is applied to; the BLIF netlist stays as it is and serves as the
// reference.
enum class Target { Net, Functions };

struct Damage {
  const char* label;
  Target target;
  const char* from; // replaced once; must occur in the undamaged text
  const char* to;
  const char* message; // a line of the check's output contains it
  // Added behind kSmallArchitecture, for a case that needs a setting as well as, or instead of, a
  // changed text.
  std::vector<std::string> options = {};
};

// Changes the first occurrence only, so `from` must be long enough to hit the intended place. A
// text without it comes back unchanged and the test is marked failed, which keeps a case from
// going stale unnoticed when the fixture is edited.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "the damage does not apply: " << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

// Applies the damage to a fresh copy of the fixture and checks it with the function file always
// present, so damages to either text go through the same run.
CheckRunResult check_damaged(const Damage& d) {
  std::string net = kSmallNet, functions = kSmallFunctions;
  if (d.target == Target::Net)
    net = replaced(net, d.from, d.to);
  else
    functions = replaced(functions, d.from, d.to);
  std::vector<std::string> options = kSmallArchitecture;
  options.insert(options.end(), d.options.begin(), d.options.end());
  return check_texts(kSmallBlif, net, functions.c_str(), options);
}

TEST(DamagedNet, UndamagedFilesPass) {
  ScratchDir dir;
  CheckRunResult result = check_texts(kSmallBlif, kSmallNet, kSmallFunctions, kSmallArchitecture);
  EXPECT_EQ(result.status, 0) << result.out;
  // The five logic blocks are q, z, x, r and k. Ten pads are six inputs and four outputs, as the
  // unused input spare has none. The eleven nets are a, b, c, d, en, clk, x, q, z, r and k: the
  // net y between the LUT and the flip-flop of block q lies inside that block and is not counted.
  EXPECT_NE(result.out.find("Clusters: 3.  Logic blocks: 5.  Pads: 10.  Nets: 11.\n"),
            std::string::npos)
      << result.out;
  // Of the five blocks only r has no LUT, which leaves four tables.
  EXPECT_NE(result.out.find("Truth tables compared: 4.\nOK\n"), std::string::npos) << result.out;
}

const Damage kDamages[] = {
    {"pin moved", Target::Net, "subblock: q 0 1 open", "subblock: q 1 0 open",
     "cluster 0 (q), block q: input 0 is connected to net 'c', expected net 'x'"},
    {"net renamed on a pin", Target::Net, "pinlist: x c r en open", "pinlist: x c r enable open",
     "cluster 0 (q), net enable: pin 3 carries a net that is not in the netlist"},
    {"block dropped", Target::Net, "subblock: z ble_0 2 3 open 6 open \n", "",
     "block z: the logic block is in no cluster"},
    {"block duplicated", Target::Net, "subblock: k open open open open 5 open \n",
     "subblock: k open open open open 5 open \nsubblock: k open open open open 6 open \n",
     "cluster 2 (k), block k: line 46: the block appears a second time (first in cluster 2 (k))"},
    {"unknown block", Target::Net, "subblock: k open", "subblock: kk open",
     "cluster 2 (k), block kk: line 45: no logic block of the netlist has this name"},
    {"pad dropped", Target::Net, ".input d\npinlist: d \n\n", "",
     "cluster 1 (x), net d: the net reaches pin 2 but is driven by no pin: its input pad 'd' is "
     "missing or does not carry it"},
    {"pad duplicated", Target::Net, ".input a\npinlist: a \n\n",
     ".input a\npinlist: a \n\n.input a\npinlist: a \n\n",
     "block a: input pad record at line 6: the pad appears a second time"},
    {"pad on the wrong net", Target::Net, ".output out:z\npinlist: z", ".output out:z\npinlist: q",
     "block out:z: output pad record at line 27: the pin list holds net 'q', expected 'z'"},
    {"cluster over the block limit", Target::Net,
     "subblock: r 2 open open open 6 7 \n\n.clb k\n"
     "pinlist: open open open open open k open open \n"
     "subblock: k open open open open 5 open \n",
     "subblock: r 2 open open open 6 7 \nsubblock: k open open open open 7 open \n",
     "cluster 1 (x): the cluster holds 3 blocks, more than 2"},
    {"cluster over the input limit", Target::Net, "pinlist: x c r en open",
     "pinlist: x c r en a open",
     "cluster 0 (q): line 34: the pin list has 9 entries, expected 8 = 5 input + 2 output + 1 "
     "clock pins"},
    {"net on two input pins", Target::Net, "pinlist: a b d open", "pinlist: a b d a",
     "cluster 1 (x), net a: the net is on input pins 0 and 3"},
    {"input pin used by nothing", Target::Net, "pinlist: open open open open open k",
     "pinlist: c open open open open k",
     "cluster 2 (k), net c: input pin 0 carries the net, but no block of the cluster uses that "
     "pin"},
    {"clock disconnected", Target::Net, "subblock: r 2 open open open 6 7",
     "subblock: r 2 open open open 6 open",
     "cluster 1 (x), block r: the clock is connected to open, expected net 'clk'"},
    {"output pin dropped while used outside", Target::Net, "pinlist: a b d open open x r clk",
     "pinlist: a b d open open x open clk",
     "cluster 0 (q), net r: the net reaches pin 2 but is driven by no pin: its driver 'r' in "
     "cluster 1 (x) does not put it on its output pin"},
    {"output pin with another net", Target::Net, "open q z clk", "open z q clk",
     "cluster 0 (q), block q, net z: output pin 5 carries the net, but the block drives 'q'"},
    {"output field moved", Target::Net, "open 5 7 \nsubblock: z", "open 6 7 \nsubblock: z",
     "cluster 0 (q), block q: output field 6, expected its own output pin 5"},
    {"output field open on a kept pin", Target::Net, "open open 5 7", "open open open 7",
     "cluster 0 (q), block q: output field open, but its output pin 5 carries a net"},
    {"ble_ beyond the cluster", Target::Net, "subblock: z ble_0", "subblock: z ble_2",
     "cluster 0 (q), block z: input 0 (ble_2) names no block of the cluster"},
    {"input field on an output pin", Target::Net, "subblock: z ble_0", "subblock: z 5",
     "cluster 0 (q), block z: input 0 (5) refers to a pin that is not an input pin"},
    {"input field on an open pin", Target::Net, "subblock: z ble_0", "subblock: z 4",
     "cluster 0 (q), block z: input 0 (4) refers to an input pin that carries no net"},
    {"input field not a reference", Target::Net, "subblock: z ble_0", "subblock: z x",
     "cluster 0 (q), block z: input 0 (x) is neither open, ble_<n> nor a pin number"},
    {"clock field on an input pin", Target::Net, "open open 5 7", "open open 5 2",
     "cluster 0 (q), block q: clock field 2 is not a clock pin"},
    {"field missing", Target::Net, "subblock: k open open open open 5 open",
     "subblock: k open open open 5 open",
     "cluster 2 (k), block k: line 45: 5 fields, expected 6 (4 inputs, output, clock)"},
    {"global net missing", Target::Net, ".global clk\n\n", "",
     "net clk: the clock net is not declared global (no .global line)"},
    {"global net that is no clock", Target::Net, ".global clk\n\n", ".global clk\n\n.global en\n\n",
     "net en: the .global line 3 declares a net that is no clock"},
    {"global net with local clocks",
     Target::Net,
     ".global clk",
     ".global clk",
     "net clk: the .global line 1 declares a global net, but clocks are not global "
     "(-global_clocks off)",
     {"-global_clocks", "off"}},
    {"two records of one name", Target::Net, ".clb k", ".clb x",
     "cluster 2 (x): line 43: another record has the same name"},
    {"wrong truth table", Target::Functions, "subblock_function z 0", "subblock_function z 1",
     "block z: line 3 of the function file: the truth table gives 1 for inputs 0000, the netlist "
     "0"},
    {"truth table too short", Target::Functions, "z 0011110011000011", "z 001111001100001",
     "block z: line 3 of the function file: the truth table is not 16 characters 0 and 1"},
    {"truth table missing", Target::Functions, "subblock_function k 1111111111111111\n", "",
     "block k: the function file holds no truth table for the LUT"},
    {"truth table for a flip-flop", Target::Functions, "subblock_function k",
     "subblock_function r 1111111111111111\nsubblock_function k",
     "block r: line 4 of the function file: a truth table for a block that is no LUT"},
    {"truth table twice", Target::Functions, "subblock_function k",
     "subblock_function x 0000000000001111\nsubblock_function k",
     "block x: line 4 of the function file: a second truth table for the LUT"},
};

// A suite of its own, since GoogleTest does not let plain tests and tests with a fixture class
// share one suite name.
class DamagedNetCase : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedNetCase, IsFoundWithItsMessage) {
  ScratchDir dir;
  const CheckRunResult result = check_damaged(GetParam());
  EXPECT_EQ(result.status, 1) << result.out;
  // The closing newline makes the message match to the end of its line, so a message with extra
  // words behind it fails too.
  EXPECT_NE(result.out.find("Violation: " + std::string(GetParam().message) + "\n"),
            std::string::npos)
      << result.out;
  // Fits both "violation found." and "violations found.": the count is left open, as one damage
  // may break several rules at once.
  EXPECT_NE(result.out.find(" found.\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("OK\n"), std::string::npos) << result.out;
}

// The labels become the test names, so two cases must not end up with the same one.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedNetCase, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return case_name(info.param.label); });

// Entries that no connected input can select are free: changing them is no damage.
TEST(DamagedNet, TruthTableEntriesOfUnconnectedInputsAreFree) {
  ScratchDir dir;
  // Block z reads q, r and en, and its fourth input is open. The change turns entry 1, inputs
  // 0001, from 0 to 1, and that entry needs a 1 on the open input. The damage to entry 0000 in the
  // table above is reported because connected inputs can select it.
  const std::string functions = replaced(kSmallFunctions, "z 0011", "z 0111");
  const CheckRunResult result =
      check_texts(kSmallBlif, kSmallNet, functions.c_str(), kSmallArchitecture);
  EXPECT_EQ(result.status, 0) << result.out;
}

// A file truncated anywhere fails: inside a line, after the last line, or before whole records.
TEST(DamagedNet, TruncatedFileFails) {
  ScratchDir dir;
  const std::string net = kSmallNet;
  // The cuts are found from the text rather than given as fixed lengths. Ten characters from the
  // end is just before the " 5 open " of the last subblock line. The second cut leaves cluster k a
  // complete pin list but no subblock. The third falls between two records, so the file reads
  // without error and only the comparison with the netlist shows that a block is gone.
  const struct {
    size_t length;
    const char* message;
  } cuts[] = {
      {net.size() - 10, "Error in small.net, line 45: the file ends inside a line (truncated?).\n"},
      {net.find("subblock: k "), "Error in small.net, line 44: the file ends inside the record of "
                                 "cluster k (truncated?).\n"},
      {net.find(".clb k"), "Violation: block k: the logic block is in no cluster\n"},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.length);
    // No function file is passed, so the expected message can come only from the cut .net file or
    // its comparison.
    const CheckRunResult result =
        check_texts(kSmallBlif, net.substr(0, cut.length), nullptr, kSmallArchitecture);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find(cut.message), std::string::npos) << result.out;
  }
}

// A complete last record needs no empty line after it.
TEST(DamagedNet, FileWithoutItsLastEmptyLinePasses) {
  ScratchDir dir;
  const std::string net = kSmallNet;
  // Makes sure that the one character removed below is the empty line and not the end of the
  // subblock line.
  ASSERT_EQ(net.substr(net.size() - 2), "\n\n");
  const CheckRunResult result =
      check_texts(kSmallBlif, net.substr(0, net.size() - 1), nullptr, kSmallArchitecture);
  EXPECT_EQ(result.status, 0) << result.out;
}

// The first 100 violations are shown, the rest counted.
TEST(DamagedNet, ViolationsBeyondTheHundredthAreCounted) {
  ScratchDir dir;
  // The design has 120 outputs, each with a LUT that copies a, while the packed file holds the
  // pads but no cluster at all.
  std::string blif = ".model wide\n.inputs a\n.outputs \\\n";
  std::string net = ".input a\npinlist: a \n\n";
  for (int i = 0; i < 120; ++i) {
    // A backslash after each tenth name continues the .outputs line, which keeps the lines of the
    // file short.
    blif += " o" + std::to_string(i) + (i % 10 == 9 ? " \\\n" : "");
    net += ".output out:o" + std::to_string(i) + "\npinlist: o" + std::to_string(i) + " \n\n";
  }
  // The last name, o119, is also followed by a backslash, so this empty line is what ends the
  // list; without it the first .names line would be joined to it.
  blif += "\n";
  for (int i = 0; i < 120; ++i)
    blif += ".names a o" + std::to_string(i) + "\n1 1\n";
  blif += ".end\n";
  // No cluster is in the file, so the default architecture has no pin list or block count to be
  // held against.
  const CheckRunResult result = check_texts(blif, net, nullptr, {});
  EXPECT_EQ(result.status, 1);
  size_t shown = 0;
  // Each search starts one character behind the last hit, as starting on the hit would find it
  // again forever.
  for (size_t at = result.out.find("Violation: "); at != std::string::npos;
       at = result.out.find("Violation: ", at + 1))
    ++shown;
  // With 120 missing blocks and 120 nets without a driving pin there are 240 violations; 100 are
  // printed and 140 only counted.
  EXPECT_EQ(shown, 100u);
  // Each block is missing, and each output pad's net has no driving pin.
  EXPECT_NE(result.out.find("... and 140 more violations not shown.\n"), std::string::npos)
      << result.out;
  // The total covers the hidden violations as well, not just the printed ones.
  EXPECT_NE(result.out.find("240 violations found.\n"), std::string::npos);
}

} // namespace
} // namespace ploxen::test

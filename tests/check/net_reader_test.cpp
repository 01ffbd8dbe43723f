// The ".net" reader: records and continued lines read back as the writer wrote them, and every
// malformed file refused with its line.
#include <gtest/gtest.h>

#include <sstream>

#include "check/net_file.h"
#include "check_fixture.h"
#include "support/test_support.h"

namespace ploxen::check {
namespace {

// One text covers the reader's freedoms: a header comment, lines joined by a backslash, and tabs
// or several spaces between entries. The ASSERT on each count comes before the entries are
// indexed, so a wrong count stops the test instead of reading past the end.
TEST(NetReader, ReadsRecordsAndJoinsContinuedLines) {
  std::ostringstream out, err;
  Console console{out, err};
  const NetFile file = read_net_text(".global clk\n\n.input a\npinlist: a \n\n"
                                     ".clb q  # Only LUT used.\n"
                                     "pinlist: a b \\\nc\topen   q clk \n"
                                     "subblock: q 0 1 \\\n 2 open 4 open \n\n",
                                     "t.net", console);
  ASSERT_EQ(file.globals.size(), 1u);
  EXPECT_EQ(file.globals[0].name, "clk");
  ASSERT_EQ(file.pads.size(), 1u);
  EXPECT_TRUE(file.pads[0].is_input);
  EXPECT_EQ(file.pads[0].net, "a");
  ASSERT_EQ(file.clusters.size(), 1u);
  const NetCluster& clb = file.clusters[0];
  EXPECT_EQ(clb.name, "q");
  // The text is kept without its # and the blanks around it.
  EXPECT_EQ(clb.comment, "Only LUT used.");
  EXPECT_EQ(clb.line, 6);
  // The two joined lines give a, b, c, open, q and clk, so c, the first entry of the second line,
  // is pin 2.
  ASSERT_EQ(clb.num_pins, 6);
  EXPECT_EQ(file.pin(clb, 2), "c");
  EXPECT_EQ(file.pin(clb, 5), "clk");
  ASSERT_EQ(clb.num_subblocks, 1);
  const NetSubblock& sub = file.subblock(clb, 0);
  EXPECT_EQ(sub.line, 9);
  // The name is not counted as a field: 0, 1, 2, open, 4 and open remain.
  ASSERT_EQ(sub.num_fields, 6);
  EXPECT_EQ(file.field(sub, 2), "2");
  EXPECT_EQ(file.field(sub, 4), "4");
}

// Editors that trim trailing blank lines leave the last record ended by the file.
TEST(NetReader, TheLastRecordMayEndWithTheFile) {
  std::ostringstream out, err;
  Console console{out, err};
  const char* const texts[] = {".global clk\n", ".input a\npinlist: a \n",
                               ".clb q\npinlist: a q \nsubblock: q 0 1\n"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const NetFile file = read_net_text(text, "t.net", console);
    // Each text holds one record of a different kind, so one sum serves all three.
    EXPECT_EQ(file.globals.size() + file.pads.size() + file.clusters.size(), 1u);
  }
  const NetFile file = read_net_text(".clb q\npinlist: a q \nsubblock: q 0 1\n", "t.net", console);
  ASSERT_EQ(file.clusters.size(), 1u);
  EXPECT_EQ(file.clusters[0].num_subblocks, 1);
  // The missing empty line must not even cause a message.
  EXPECT_EQ(out.str(), "");
}

struct Malformed {
  const char* text;
  const char* message;
};

const Malformed kMalformed[] = {
    {".input a\npinlist: a \n\n.cbl x\n", "line 4: '.cbl' starts no record; expected .global, "
                                          ".input, .output or .clb"},
    {"pinlist: a \n", "line 1: 'pinlist:' starts no record"},
    {".input a b\npinlist: a \n\n", "line 1: a .input line holds one name, not 2"},
    {".clb\npinlist: a \n\n", "line 1: a .clb line holds one name, not 0"},
    {".input a\n\n", "line 2: expected the pinlist: line of input a"},
    {".output out:a\npinlist: a b \n\n",
     "line 2: the pin list of output out:a holds one net, not 2"},
    {".input a\npinlist: \n\n", "line 2: the pin list of input a is empty"},
    {".input a\npinlist: a \n.input b\n", "line 3: the record of input a is not ended by an empty "
                                          "line"},
    {".clb x\npinlist: a x \n", "line 2: the file ends inside the record of cluster x "
                                "(truncated?)"},
    {".clb x\npinlist: a x \nsubblock: x 0 1\n.clb y\n",
     "line 4: expected a subblock: line or the empty line that ends cluster x"},
    {".clb x\npinlist: a x \nsubblock: \n\n", "line 3: a subblock: line without a name"},
    {".clb x\npinlist: a x \nsubblock: x 0 1 \\\n", "line 3: the file ends in a continued line "
                                                    "(truncated?)"},
    {".clb x\npinlist: a x \nsubblock: x 0", "line 3: the file ends inside a line (truncated?)"},
    {".clb x\n", "line 1: the file ends before the pin list of cluster x (truncated?)"},
};

class MalformedNet : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedNet, IsRefusedWithItsLine) {
  std::ostringstream out, err;
  Console console{out, err};
  try {
    read_net_text(GetParam().text, "bad.net", console);
    // Reached only when the reader returns; the failure is recorded and the message check below
    // still runs.
    ADD_FAILURE() << "accepted";
  } catch (const RunError& error) {
    EXPECT_EQ(error.status(), 1);
  }
  // The exception is checked for its status alone, because the text with the file name and line is
  // expected on the console.
  EXPECT_NE(out.str().find("Error in bad.net, " + std::string(GetParam().message)),
            std::string::npos)
      << out.str();
}

// Named after the messages, so each message must give a name of its own.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedNet, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return test::case_name(info.param.message); });

// An unreadable .net file ends the check with status 1 and no summary.
TEST(NetReader, UnreadableFileEndsTheCheck) {
  test::ScratchDir dir;
  // The file stops before the pin list, so there is nothing to compare, and a summary would claim
  // a check that never took place.
  const test::CheckRunResult result =
      test::check_texts(test::kSmallBlif, ".clb x\n", nullptr, test::kSmallArchitecture);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out.find("Checked "), std::string::npos) << result.out;
}

} // namespace
} // namespace ploxen::check

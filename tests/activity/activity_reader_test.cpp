/*
 * Feeds activity texts to the reader and checks the net values, the exit status and the exact
 * console output. The table-driven tests pass their texts through load(), which builds a fresh
 * three-net netlist and name table, so one case cannot affect the next. Accepted texts are judged
 * by density and probability, rejected ones by status and messages. The last two tests call
 * read_activity() directly to reach the checks made before any line is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "activity/activity_reader.h"
#include "netlist/name_table.h"
#include "support/netlist_builder.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

// Nets a, b and y: two inputs feeding one LUT that drives an output.
Netlist three_nets() {
  // The order of these calls fixes the net order a, b, y, which the expected values below index as
  // 0, 1, 2.
  NetlistBuilder builder(2);
  builder.input("a");
  builder.input("b");
  builder.output("y");
  builder.lut("y", {"a", "b"});
  return builder.build();
}

struct Loaded {
  int status = 0;
  std::string out;
  std::string err;
  Netlist netlist;
};

// A RunError is turned into its status, and the output gathered up to then is still returned, so a
// case can check messages printed before the run ended.
Loaded load(const std::string& text) {
  Loaded result;
  result.netlist = three_nets();
  NameTable names;
  for (const Net& net : result.netlist.nets)
    names.add(net.name);
  std::ostringstream out, err;
  Console console{out, err};
  try {
    load_activity_text(result.netlist, names, text, console);
  } catch (const RunError& e) {
    result.status = e.status();
  }
  result.out = out.str();
  result.err = err.str();
  return result;
}

struct AcceptedCase {
  const char* what;
  std::string text;
  float a, b, y; // expected densities
};

TEST(ActivityReader, AcceptedFilesSetEveryDensityAndHalfProbability) {
  // Text after a number is ignored: 1e2x gives 100, 6\7 gives 6, and abc, with no number at all,
  // gives 0. Where a net occurs twice its last line counts, so a goes from -1 to 0.2 and y from
  // nan to 0.5 without a message. 1e300 fits a double but becomes infinity as a float.
  const AcceptedCase cases[] = {
      {"plain", "a 0.125\nb 0.5\ny 1e-3\n", 0.125f, 0.5f, 1e-3f},
      {"any order, blanks, tabs, extra fields, comments",
       "# densities\n\n  \t\ny 2.0\t9\n \t a 0.3 0.7\nb 0.25 # remark\n", 0.3f, 0.25f, 2.0f},
      {"the value is read as strtod reads it", "a abc\nb 1e2x\ny +.5\n", 0.0f, 100.0f, 0.5f},
      {"hexadecimal and signed zero are numbers too", "a 0x10\nb -0\ny 7.\n", 16.0f, 0.0f, 7.0f},
      {"a later line wins, even over a negative one", "a -1\nb 0.1\na 0.2\ny 0.1\nb 0.4\n", 0.2f,
       0.4f, 0.1f},
      {"infinity and values beyond a float are numbers; a later line wins over nan",
       "a inf\nb 1e300\ny nan\ny 0.5\n", INFINITY, INFINITY, 0.5f},
      {"a backslash before the newline joins nothing", "a 0.1\\\nb 0.2\\\n\\\ny 3\n", 0.1f, 0.2f,
       3.0f},
      {"a backslash before a comment stays in the field", "a 0.5\\#x\nb 6\\7\ny 1\n", 0.5f, 6.0f,
       1.0f},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded r = load(c.text);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const float expected[] = {c.a, c.b, c.y};
    for (int n = 0; n < 3; ++n) {
      EXPECT_EQ(r.netlist.nets[n].density, expected[n]) << r.netlist.nets[n].name;
      EXPECT_EQ(r.netlist.nets[n].probability, 0.5f) << r.netlist.nets[n].name;
    }
  }
}

TEST(ActivityReader, DensityIsReadAsDoubleThenRoundedToFloat) {
  // Just above the midpoint between 1 and the next float: read directly as a float it would
  // round up, but as a double it is the midpoint itself, which rounds to even.
  Loaded r = load("a 1.0000000596046447753906250001\nb 16777217\ny 1e-50\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.netlist.nets[0].density, 1.0f);
  // 16777217 is 2^24 + 1, midway between the floats 16777216 and 16777218, and rounds to the even
  // one.
  EXPECT_EQ(r.netlist.nets[1].density, 16777216.0f);
  // 1e-50 lies below the smallest positive float and becomes 0, which still counts as a value: the
  // status above stays 0.
  EXPECT_EQ(r.netlist.nets[2].density, 0.0f);
}

struct RejectedCase {
  const char* what;
  std::string text;
  int status;
  std::string out;
};

// The line number is part of the text, so a case using it must have its bad line second.
const std::string kTooLong = "Error on line 2 -- line is too long for input buffer.\n"
                             "All lines must be at most 298 characters long.\n"
                             "The problem could also be caused by a missing newline.\n";

TEST(ActivityReader, RejectedFilesPrintEveryFindingInOrder) {
  // The opening "a 0.5 #" takes 7 characters, so 291 x's bring the line to 298 without its
  // newline; the rejected case adds one more for 299.
  const std::string longest = "a 0.5 #" + std::string(298 - 7, 'x'); // 298 characters
  const RejectedCase cases[] = {
      {"unknown names in file order, then missing nets in net order",
       "zz 0.1\na 0.1\nww 0.2\nqq 3\n", 255,
       "Error: net zz found in activity file, but it does not exist\nin the .blif file.\n"
       "Error: net ww found in activity file, but it does not exist\nin the .blif file.\n"
       "Error: net qq found in activity file, but it does not exist\nin the .blif file.\n"
       "Error: Activity file does not contain signal b\n"
       "Error: Activity file does not contain signal y\n"},
      {"a negative value counts as missing", "a -0.5\nb 0.1\ny 0.1\n", 255,
       "Error: Activity file does not contain signal a\n"},
      {"a value that is not a number counts as missing", "a nan\nb -NaN\ny 0.1\n", 255,
       "Error: Activity file does not contain signal a\n"
       "Error: Activity file does not contain signal b\n"},
      {"an empty file misses every net", "", 255,
       "Error: Activity file does not contain signal a\n"
       "Error: Activity file does not contain signal b\n"
       "Error: Activity file does not contain signal y\n"},
      {"a name without a value, counted lines include comments and blanks",
       "# header\n\nb 0.1\n  a   # no value\ny 0.2\n", 255,
       "Error: net a has no activity value, line 4 of the activity file.\n"
       "Error: Activity file does not contain signal a\n"},
      {"a name without a value does not undo an earlier value", "a 0.3\na\nb 1\ny 1\n", 255,
       "Error: net a has no activity value, line 2 of the activity file.\n"},
      {"a backslash before the newline does not carry the record on", "a\\\n0.7\nb 1\ny 1\n", 255,
       "Error: net a has no activity value, line 1 of the activity file.\n"
       "Error: net 0.7 has no activity value, line 2 of the activity file.\n"
       "Error: Activity file does not contain signal a\n"},
      {"a backslash kept before a comment is part of the name", "a 1\nb 1\ny\\#x\ny 1\n", 255,
       "Error: net y\\ has no activity value, line 3 of the activity file.\n"},
      {"a line one character too long ends the run at once", "zz 1\n" + longest + "x\ny 1\n", 1,
       "Error: net zz found in activity file, but it does not exist\nin the .blif file.\n" +
           kTooLong},
      {"the longest line is accepted", "b 1\n" + longest + "\ny 1\n", 0, ""},
      {"a last line without a newline", "a 1\nb 1\ny 1", 1,
       "Error on line 3 -- line is too long for input buffer.\n"
       "All lines must be at most 298 characters long.\n"
       "The problem could also be caused by a missing newline.\n"},
      {"a NUL byte hides the newline", std::string("a 1\nb 1\0\ny 1\n", 12), 1, kTooLong},
  };
  for (const RejectedCase& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded r = load(c.text);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(ActivityReader, EmptyNetlistIsRefusedBeforeTheFileIsOpened) {
  Netlist empty;
  NameTable names;
  std::ostringstream out, err;
  Console console{out, err};
  try {
    // The named file does not exist either, so opening it first would produce the open error
    // instead of the message expected below.
    read_activity(empty, names, "no-such-file.act", console);
    FAIL() << "the run should have ended";
  } catch (const RunError& e) {
    EXPECT_EQ(e.status(), 255);
  }
  EXPECT_EQ(out.str(), "Error reading activity file.  Must read netlist first");
}

TEST(ActivityReader, UnopenableFileEndsWithStatusOne) {
  ScratchDir dir;
  Netlist netlist = three_nets();
  NameTable names;
  std::ostringstream out, err;
  Console console{out, err};
  try {
    // The name table can stay empty here, as the run ends before a name is looked up.
    read_activity(netlist, names, "missing.act", console);
    FAIL() << "the run should have ended";
  } catch (const RunError& e) {
    EXPECT_EQ(e.status(), 1);
  }
  EXPECT_EQ(out.str(), "Error opening file missing.act for r access.\n");
}

} // namespace
} // namespace ploxen::test

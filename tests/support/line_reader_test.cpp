#include "support/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace ploxen {
namespace {

const std::string kTooLong = "All lines must be at most 298 characters long.\n"
                             "The problem could also be caused by a missing newline.\n";

// Reads a whole text as a netlist reader does: each line's tokens, following continuations,
// written as "tok tok|" per logical line; the run-ending message, if any, is appended. The
// tokens are put together only once the whole text has been read: they must stay valid as long
// as the text, whatever lines came after them.
struct Scan {
  std::string tokens;
  std::string out;
  int status = 0;
  int final_line_number = 0;
};

Scan scan(std::string_view text) {
  std::ostringstream out, err;
  Console console{out, err};
  LineReader reader(text, console);
  Scan result;
  std::vector<std::string_view> pieces;
  try {
    while (reader.next_line()) {
      for (auto token = reader.first_token(); !token.empty(); token = reader.next_token()) {
        pieces.push_back(token);
        pieces.push_back(" ");
      }
      pieces.push_back("|");
    }
  } catch (const RunError& error) {
    result.status = error.status();
  }
  for (std::string_view piece : pieces)
    result.tokens += piece;
  result.out = out.str();
  result.final_line_number = reader.line_number();
  return result;
}

struct ScanCase {
  const char* name;
  std::string text;
  std::string tokens;
  int final_line_number;
  std::string out; // the message when the text is rejected
};

TEST(LineReader, TokensLinesAndRejections) {
  std::string longest(298, 'x');
  const ScanCase cases[] = {
      {"plain lines", "a b\n\tc\n", "a b |c |", 3, ""},
      {"empty file", "", "", 1, ""},
      {"empty and blank lines", "\n   \t \nz\n", "||z |", 4, ""},
      {"comment cuts the rest", "a b # c d\n#only\nx#y\n", "a b ||x |", 4, ""},
      {"continuation joins lines", "a b\\\nc\nd\n", "a b c |d |", 4, ""},
      {"continued twice", "a\\\n\\\nb\n", "a b |", 4, ""},
      {"continued line empty at first", "\\\nx\n", "x |", 3, ""},
      {"backslash before a comment", "a \\# x\nb\n", "a \\ |b |", 3, ""},
      {"backslash not at the end", "a\\ b\n", "a\\ b |", 2, ""},
      {"continuation into end of file", "a\\\n", "a |", 3, ""},
      {"298 characters fit", longest + "\n", longest + " |", 2, ""},
      {"299 characters do not", "ok\n" + longest + "y\n", "ok |", 2,
       "Error on line 2 -- line is too long for input buffer.\n" + kTooLong},
      {"last line without newline", "a\nb", "a |", 2,
       "Error on line 2 -- line is too long for input buffer.\n" + kTooLong},
      {"NUL byte", std::string("a\n\nb\0c\n", 7), "a ||", 3,
       "Error on line 3 -- line is too long for input buffer.\n" + kTooLong},
      {"over-long line in a continuation", "a\\\n" + longest + "yy\n", "a ", 2,
       "Error on line 2 -- line is too long for input buffer.\n" + kTooLong},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scan result = scan(c.text);
    EXPECT_EQ(result.tokens, c.tokens);
    EXPECT_EQ(result.final_line_number, c.final_line_number);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, c.out.empty() ? 0 : 1);
  }
}

TEST(LineReader, LineTextAndContinuationFlag) {
  std::ostringstream out, err;
  Console console{out, err};
  LineReader reader("11 1 # on\n-1 \\\n\\# no\n", console);
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.line(), "11 1 ");
  EXPECT_FALSE(reader.continued());
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.line(), "-1 \n");
  EXPECT_TRUE(reader.continued());
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.line(), "\\");
  EXPECT_FALSE(reader.continued());
  EXPECT_FALSE(reader.next_line());
  EXPECT_EQ(reader.line_number(), 4);
}

TEST(LineReader, InLineTokensAndSkippingStayWithinTheirLines) {
  std::ostringstream out, err;
  Console console{out, err};
  LineReader reader("a b\\\nc\nd e\\\nf\\\ng\nh\n", console);
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.first_token_in_line(), "a");
  EXPECT_EQ(reader.next_token_in_line(), "b");
  EXPECT_EQ(reader.next_token_in_line(), "");
  EXPECT_EQ(reader.line_number(), 1);
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.first_token(), "c");
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.first_token(), "d");
  reader.skip_rest_of_line();
  EXPECT_EQ(reader.line_number(), 5);
  EXPECT_EQ(reader.next_token(), "");
  ASSERT_TRUE(reader.next_line());
  EXPECT_EQ(reader.first_token(), "h");
}

} // namespace
} // namespace ploxen

/*
 * Writes lines through TokenWriter into a real file and compares the text read back, to pin down
 * where lines break and what stands for a missing net. A line is started, filled token by token
 * and ended, and the file is closed before it is read.
 */
#include "output/token_writer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_support.h"

namespace ploxen::test {
namespace {

struct WrapCase {
  const char* keyword;
  std::vector<std::string> tokens;
  std::string expected;
};

std::string write_line(const WrapCase& c) {
  // Declared first, so it is destroyed last, after the file has been read back.
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  Netlist netlist;
  {
    OutputFile file("line.txt", console);
    TokenWriter tokens(file, netlist, console);
    tokens.start_line(c.keyword);
    for (const std::string& t : c.tokens)
      tokens.print_string(t);
    tokens.end_line("\n");
    file.close();
  }
  return read_file("line.txt");
}

TEST(TokenWriter, WrapsBeforeColumn78) {
  // The keywords are 9 and 10 characters long, so 68 and 67 letters with their blank just reach
  // column 78. One letter more moves even the first token to a new line and leaves the keyword
  // alone. A continuation line holds 69 + 1 + 7 + 1 = 78 before c wraps.
  const std::string a67(67, 'a'), a68(68, 'a'), a69(69, 'a'), a77(77, 'a'), b7(7, 'b');
  const std::vector<WrapCase> cases = {
      // Column 10 + 68 = 78: the token ends in column 77, its blank in 78.
      {"pinlist: ", {a68, "b"}, "pinlist: " + a68 + " \\\nb \n"},
      {"pinlist: ", {a69}, "pinlist: \\\n" + a69 + " \n"},
      {"subblock: ", {a67, "x"}, "subblock: " + a67 + " \\\nx \n"},
      {"subblock: ", {a68}, "subblock: \\\n" + a68 + " \n"},
      // Continuation lines start in column 1 and fill to column 78 as well.
      {"pinlist: ", {a69, b7, "c"}, "pinlist: \\\n" + a69 + " " + b7 + " \\\nc \n"},
      {"pinlist: ", {a77}, "pinlist: \\\n" + a77 + " \n"},
      {"pinlist: ", {}, "pinlist: \n"},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(write_line(c), c.expected) << c.keyword << c.tokens.size();
  }
}

TEST(TokenWriter, NamesAndNumbersWriteOpenForMissing) {
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  Netlist netlist;
  netlist.nets.push_back(Net{.name = "n0"});
  {
    OutputFile file("line.txt", console);
    TokenWriter tokens(file, netlist, console);
    tokens.start_line("subblock: ");
    tokens.print_net_name(0);
    tokens.print_net_name(OPEN);
    tokens.print_net_number(-1);
    // 0 is a valid number and is printed as such, while -1 gives open.
    tokens.print_net_number(0);
    tokens.print_net_number(123);
    tokens.end_line("\n\n");
    file.close();
  }
  EXPECT_EQ(read_file("line.txt"), "subblock: n0 open open 0 123 \n\n");
}

} // namespace
} // namespace ploxen::test

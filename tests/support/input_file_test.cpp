// Reading the input files: a file that cannot be read whole must end the run as one that cannot
// be opened does, never be taken for a shorter (or empty) file; and reading stops at the first
// line the line reader rejects, so endless input ends the run as soon as a finite file would.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/file_io.h"
#include "support/line_reader.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

const char* kNetlist =
    ".model m\n.inputs a b clk\n.outputs q\n.names a b d\n11 1\n.latch d q re clk 0\n.end\n";
const char* kActivity = "a 0.5\nb 0.5\nclk 2\nq 0.1\nd 0.2\n";

std::string tail_of(const std::string& text, size_t size) {
  return text.size() < size ? text : text.substr(text.size() - size);
}

struct UnreadableCase {
  const char* what;
  std::vector<std::string> args;
  std::string file; // the one that cannot be read
};

TEST(InputFiles, UnreadableFileEndsTheRunWithTheOpenMessage) {
  const std::vector<UnreadableCase> cases = {
      {"directory as netlist", {"dir", "m.net"}, "dir"},
      {"directory as activity file",
       {"m.blif", "m.net", "-activity_in", "dir", "-activity_out", "m.ac2"},
       "dir"},
      // Reading this file fails with an I/O error at its first byte.
      {"read error", {"/proc/self/mem", "m.net"}, "/proc/self/mem"},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!file_exists(c.file) && c.file != "dir")
      continue;
    ScratchDir dir;
    std::filesystem::create_directory("dir");
    write_file("m.blif", kNetlist);
    write_file("m.act", kActivity);
    RunResult result = run_program(c.args);
    EXPECT_EQ(result.status, 1);
    const std::string message = "Error opening file " + c.file + " for r access.\n";
    EXPECT_EQ(tail_of(result.out, message.size()), message) << result.out;
  }
}

const std::string kLineOneTooLong = "Error on line 1 -- line is too long for input buffer.\n"
                                    "All lines must be at most 298 characters long.\n"
                                    "The problem could also be caused by a missing newline.\n";

TEST(InputFiles, EndlessZerosEndTheRunAtTheFirstLine) {
  if (!file_exists("/dev/zero"))
    GTEST_SKIP() << "no /dev/zero";
  ScratchDir dir;
  write_file("m.blif", kNetlist);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/dev/zero", "m.net"},
        std::vector<std::string>{"m.blif", "m.net", "-activity_in", "/dev/zero", "-activity_out",
                                 "m.ac2"}}) {
    RunResult result = run_program(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(tail_of(result.out, kLineOneTooLong.size()), kLineOneTooLong) << result.out;
  }
}

// A pipe is read once, from the start: a netlist through one reads as the file does, and an
// endless stream without newlines through one stops the run at its first line.
TEST(InputFiles, PipesAreReadOnceAndEndlessOnesStop) {
  std::signal(SIGPIPE, SIG_IGN); // the writer learns from EPIPE that the reader has stopped
  ScratchDir dir;
  write_file("m.blif", kNetlist);
  RunResult from_file = run_program({"m.blif", "m.net", "-no_clustering"});
  ASSERT_EQ(from_file.status, 0) << from_file.out;
  const std::string net_from_file = read_file("m.net");

  struct PipeCase {
    const char* what;
    std::string text;
    bool endless;
  };
  for (const PipeCase& c : {PipeCase{"netlist", kNetlist, false},
                            PipeCase{"endless line", std::string(4096, 'x'), true}}) {
    SCOPED_TRACE(c.what);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
      do {
        for (size_t done = 0; done < c.text.size();) {
          ssize_t n = ::write(ends[1], c.text.data() + done, c.text.size() - done);
          if (n < 0)
            return;
          done += static_cast<size_t>(n);
        }
      } while (c.endless);
      ::close(ends[1]); // the end of the file
    });
    std::filesystem::remove("m.net");
    RunResult result =
        run_program({"/dev/fd/" + std::to_string(ends[0]), "m.net", "-no_clustering"});
    ::close(ends[0]); // an endless writer now fails with EPIPE and stops
    writer.join();
    if (c.endless) {
      ::close(ends[1]);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(tail_of(result.out, kLineOneTooLong.size()), kLineOneTooLong);
    } else {
      EXPECT_EQ(result.status, 0) << result.out;
      EXPECT_EQ(read_file("m.net"), net_from_file);
    }
  }
}

struct Scan {
  std::vector<std::string> lines;
  std::string out;
  int line_number = 0;
};

Scan scan(std::string_view text) {
  std::ostringstream out, err;
  Console console{out, err};
  LineReader reader(text, console);
  Scan result;
  try {
    while (reader.next_line())
      result.lines.emplace_back(reader.line());
  } catch (const RunError&) {
  }
  result.out = out.str();
  result.line_number = reader.line_number();
  return result;
}

// Whatever reading leaves off, the line reader must see the same lines, stop at the same line and
// say the same: random texts of lines about the longest that fit, NUL bytes and missing newlines.
TEST(InputFiles, ReadingStopsNoEarlierThanTheLineReader) {
  std::mt19937 rng(14);
  ScratchDir dir;
  Console console{std::cout, std::cerr};
  int cut = 0;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int lines = static_cast<int>(rng() % 6);
    for (int l = 0; l < lines; ++l) {
      const size_t length = rng() % 2 ? 297 + rng() % 4 : rng() % 40;
      std::string line(length, 'a');
      if (rng() % 8 == 0 && length > 0)
        line[rng() % length] = '\0';
      text += line;
      if (l + 1 < lines || rng() % 4 != 0)
        text += '\n';
    }
    if (rng() % 3 == 0)
      text += std::string(100000, 'b'); // more than one read's worth after the bad line
    write_file("t.txt", text);
    const std::string read = read_input_file("t.txt", console);
    ASSERT_EQ(text.substr(0, read.size()), read);
    cut += read.size() < text.size();
    const Scan whole = scan(text), kept = scan(read);
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(kept.lines, whole.lines);
    ASSERT_EQ(kept.out, whole.out);
    ASSERT_EQ(kept.line_number, whole.line_number);
  }
  EXPECT_GT(cut, 50); // reading really stopped early
}

} // namespace
} // namespace ploxen::test

// The one-pass reader against the two-pass reader it replaced: on random texts, valid and broken
// in every way the format allows, on the fuzz corpus and on the shared netlists, both give the
// same messages on both streams, the same exit status and, when they read the netlist, the same
// netlist to the byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/test_support.h"
#include "two_pass_blif_parser.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

void expect_same_netlist(const Netlist& a, const Netlist& b) {
  ASSERT_EQ(a.num_blocks(), b.num_blocks());
  ASSERT_EQ(a.num_nets(), b.num_nets());
  EXPECT_EQ(a.model, b.model);
  EXPECT_EQ(a.num_p_inputs, b.num_p_inputs);
  EXPECT_EQ(a.num_p_outputs, b.num_p_outputs);
  EXPECT_EQ(a.num_luts, b.num_luts);
  EXPECT_EQ(a.num_latches, b.num_latches);
  EXPECT_EQ(a.pin_storage, b.pin_storage);
  EXPECT_EQ(a.function_text, b.function_text);
  for (int i = 0; i < a.num_blocks(); ++i) {
    const Block &x = a.blocks[i], &y = b.blocks[i];
    EXPECT_EQ(x.name, y.name) << "block " << i;
    EXPECT_EQ(x.type, y.type) << "block " << i;
    EXPECT_EQ(x.pin_count, y.pin_count) << "block " << i;
    EXPECT_EQ(x.nets, y.nets) << "block " << i;
    EXPECT_EQ(x.function, y.function) << "block " << i;
  }
  for (int i = 0; i < a.num_nets(); ++i) {
    const Net &x = a.nets[i], &y = b.nets[i];
    EXPECT_EQ(x.name, y.name) << "net " << i;
    EXPECT_EQ(x.num_pins, y.num_pins) << "net " << i;
    EXPECT_EQ(x.first_pin, y.first_pin) << "net " << i;
  }
}

void expect_same_reading(std::string_view text, int lut_size) {
  const ReadOutcome one_pass = read_blif(text, lut_size);
  const ReadOutcome two_pass = read_blif_two_pass(text, lut_size);
  ASSERT_EQ(one_pass.out, two_pass.out);
  ASSERT_EQ(one_pass.err, two_pass.err);
  ASSERT_EQ(one_pass.status, two_pass.status);
  if (one_pass.status == 0)
    expect_same_netlist(one_pass.netlist, two_pass.netlist);
}

// Lines from a small pool of names, so that nets meet, lose or double their drivers, with every
// kind of record the reader tells apart and every way a line can be broken.
std::string random_line(std::mt19937& random) {
  static const char* const kNames[] = {"a", "b", "c", "z", "y", "q", "clk", "open", "n1", "n2"};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto names = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += std::string(i > 0 || pick(4) == 0 ? " " : "") + (pick(9) == 0 ? "\t" : "") +
              kNames[pick(10)];
    return text;
  };
  std::string line;
  switch (pick(16)) {
  case 0:
    line = ".model" + names(pick(3));
    break;
  case 1:
    line = ".inputs " + names(1 + pick(4));
    break;
  case 2:
    line = ".outputs " + names(1 + pick(3));
    break;
  case 3:
  case 4:
  case 5:
    line = ".names " + names(pick(12) == 0 ? 9 : pick(6));
    break;
  case 6:
    line = ".latch " + names(pick(6) == 0 ? 3 + pick(4) : 5);
    break;
  case 7:
    line = ".end";
    break;
  case 8:
    line = pick(2) == 0 ? ".subckt inv i=a o=z" : "  .names a z";
    break;
  case 9:
  case 10:
  case 11: {
    static const char* const kRows[] = {"11 1",      "1- 0", "0 1",     "1",  "11",    "x1 1",
                                        "-1 1 # on", "111",  "1-0-1 1", " 1", "11   ", "0-\t1"};
    line = kRows[pick(12)];
    break;
  }
  case 12:
    line = pick(2) == 0 ? "# a comment" : (pick(2) == 0 ? "" : " \t");
    break;
  case 13: {
    const std::string broken[] = {std::string(299, 'x'), std::string("ab\0c", 4), "1 1 \\ x"};
    line = broken[pick(3)];
    break;
  }
  default:
    line = names(2);
    break;
  }
  if (pick(7) == 0)
    line += pick(2) == 0 ? " \\" : "\\";
  return line + "\n";
}

std::string random_text(std::mt19937& random) {
  std::string text;
  const int lines = static_cast<int>(random() % 14);
  for (int i = 0; i < lines; ++i)
    text += random_line(random);
  if (random() % 10 == 0 && !text.empty())
    text.pop_back(); // no final newline
  return text;
}

TEST(OnePassReader, ReadsRandomTextsAsTheTwoPassReader) {
  std::mt19937 random(29);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random_text(random);
    SCOPED_TRACE("text " + std::to_string(i) + ":\n" + text);
    expect_same_reading(text, 2 + i % 4);
    if (HasFatalFailure())
      return;
  }
}

// Valid netlists, so that the loading itself is compared: LUTs over earlier nets, latches, every
// net read somewhere, and the records shuffled, commented, blank-lined and continued.
std::string random_valid_netlist(std::mt19937& random, int lut_size) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int inputs = 1 + pick(4);
  std::vector<std::string> nets{"clk"}, records;
  for (int i = 0; i < inputs; ++i)
    nets.push_back("i" + std::to_string(i));
  std::vector<int> fanout(nets.size(), 0);
  const int blocks = 1 + pick(12);
  for (int b = 0; b < blocks; ++b) {
    const std::string out = "n" + std::to_string(b);
    if (pick(5) == 0) {
      const int data = 1 + pick(static_cast<int>(nets.size()) - 1);
      ++fanout[data];
      ++fanout[0];
      records.push_back(".latch " + nets[data] + " " + out + " re clk " + std::to_string(pick(4)) +
                        "\n");
    } else {
      const int width = pick(lut_size + 1);
      std::string line = ".names";
      for (int k = 0; k < width; ++k) {
        const int in = 1 + pick(static_cast<int>(nets.size()) - 1);
        ++fanout[in];
        line += (pick(6) == 0 ? " \\\n " : " ") + nets[in];
      }
      line += " " + out + "\n";
      const int rows = pick(4);
      for (int r = 0; r < rows; ++r) {
        std::string row;
        for (int k = 0; k < width; ++k)
          row += "01-"[pick(3)];
        line += row + (width > 0 ? " " : "") + "01"[pick(2)] + (pick(8) == 0 ? " # r" : "") + "\n";
      }
      records.push_back(line);
    }
    nets.push_back(out);
    fanout.push_back(0);
  }
  std::string outputs = ".outputs";
  for (size_t n = 1; n < nets.size(); ++n) {
    if (fanout[n] == 0 || pick(6) == 0)
      outputs += " " + nets[n];
  }
  std::string pads = ".inputs clk";
  for (int i = 0; i < inputs; ++i)
    pads += (pick(5) == 0 ? " \\\n" : " ") + nets[1 + i];
  records.insert(records.begin() + pick(static_cast<int>(records.size()) + 1), pads + "\n");
  records.insert(records.begin() + pick(static_cast<int>(records.size()) + 1), outputs + "\n");
  std::string text = pick(2) == 0 ? "# made at random\n" : "";
  text += ".model m" + std::to_string(pick(100)) + "\n";
  for (const std::string& record : records)
    text += record + (pick(6) == 0 ? "\n" : "");
  return text + ".end\n";
}

TEST(OnePassReader, LoadsRandomValidNetlistsAsTheTwoPassReader) {
  std::mt19937 random(7);
  int read = 0;
  for (int i = 0; i < 3000; ++i) {
    const int lut_size = 2 + i % 6;
    const std::string text = random_valid_netlist(random, lut_size);
    SCOPED_TRACE("netlist " + std::to_string(i) + ":\n" + text);
    expect_same_reading(text, lut_size);
    if (HasFatalFailure())
      return;
    read += read_blif(text, lut_size).status == 0;
  }
  // The generator is meant to make readable netlists: most must get through the checks.
  EXPECT_GT(read, 2500);
}

TEST(OnePassReader, ReadsTheFuzzCorpusAsTheTwoPassReader) {
  const fs::path corpus = fs::path(PLOXEN_SOURCE_DIR) / "fuzz" / "corpus" / "fuzz_blif";
  for (const auto& entry : fs::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = read_file(entry.path());
    if (bytes.empty())
      continue;
    const int lut_size = 2 + static_cast<uint8_t>(bytes[0] - '2') % 6;
    expect_same_reading(std::string_view(bytes).substr(1), lut_size);
  }
}

TEST(RealNetlist, OnePassReaderReadsEveryNetlistAsTheTwoPassReader) {
  SKIP_WITHOUT_BENCHMARKS();
  for (const auto& entry : fs::directory_iterator(benchmarks_dir())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".blif")
      continue;
    SCOPED_TRACE(name);
    const int lut_size = name.find("_k6") != std::string::npos ? 6 : 4;
    expect_same_reading(read_file(entry.path()), lut_size);
  }
}

} // namespace
} // namespace ploxen::test

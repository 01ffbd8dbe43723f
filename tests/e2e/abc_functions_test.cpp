// Netlists as ABC writes them (many covers as OFF-sets, rows ending in 0): the truth tables that
// ploxen writes with -function_out must be ABC's functions. Each LUT's cover is rebuilt from the
// truth-table file and ABC proves the rebuilt netlist equivalent to the one it wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

std::string run_abc(const std::string& commands) {
  const std::string command = "berkeley-abc -c \"" + commands + "\" > abc.log 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << commands;
  return read_file("abc.log");
}

// The lines of a BLIF file with continuations joined.
std::vector<std::string> logical_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string joined;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\\') {
      joined += line.substr(0, line.size() - 1) + " ";
      continue;
    }
    lines.push_back(joined + line);
    joined.clear();
  }
  return lines;
}

std::vector<std::string> tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> result;
  for (std::string t; in >> t;)
    result.push_back(t);
  return result;
}

// LUT output name -> truth table, from a -function_out file.
std::map<std::string, std::string> read_functions(const std::string& text) {
  std::map<std::string, std::string> functions;
  for (const std::string& line : logical_lines(text)) {
    std::vector<std::string> t = tokens(line);
    if (t.size() == 3 && t[0] == "subblock_function")
      functions[t[1]] = t[2];
  }
  return functions;
}

// The netlist with every cover replaced by the minterms of its truth table, first input most
// significant; positions past the LUT's inputs are don't-cares and read as 0.
std::string rebuild_covers(const std::string& blif, int lut_size,
                           const std::map<std::string, std::string>& functions) {
  std::string out;
  for (const std::string& line : logical_lines(blif)) {
    std::vector<std::string> t = tokens(line);
    if (t.empty() || t[0][0] != '.') {
      continue; // a row of the original cover
    }
    out += line + "\n";
    if (t[0] != ".names")
      continue;
    const int inputs = static_cast<int>(t.size()) - 2;
    const std::string& function = functions.at(t.back());
    for (int m = 0; m < (1 << inputs); ++m) {
      if (function[static_cast<size_t>(m) << (lut_size - inputs)] != '1')
        continue;
      std::string row;
      for (int j = inputs - 1; j >= 0; --j)
        row += (m >> j) & 1 ? '1' : '0';
      out += inputs == 0 ? "1\n" : row + " 1\n";
    }
  }
  return out;
}

int off_set_covers(const std::string& blif) {
  int count = 0;
  bool in_cover = false, all_zero = false;
  for (const std::string& line : logical_lines(blif)) {
    std::vector<std::string> t = tokens(line);
    if (t.empty())
      continue;
    if (t[0][0] == '.') {
      count += in_cover && all_zero;
      in_cover = t[0] == ".names";
      all_zero = true;
      continue;
    }
    all_zero = all_zero && t.back() == "0";
  }
  return count;
}

struct AbcMapping {
  std::string circuit;
  int lut_size;
  std::string script;
};

void PrintTo(const AbcMapping& c, std::ostream* os) {
  *os << c.circuit << " / " << c.script;
}

class AbcFunctions : public ::testing::TestWithParam<AbcMapping> {};

TEST_P(AbcFunctions, FunctionFileHoldsAbcsFunctions) {
  const AbcMapping& c = GetParam();
  SKIP_WITHOUT_BENCHMARKS(c.circuit + ".blif");
  const fs::path source = benchmarks_dir() / (c.circuit + ".blif");
  if (!abc_installed())
    GTEST_SKIP() << "berkeley-abc is not installed; install it to prove the truth tables";
  ScratchDir dir;
  run_abc("read_blif " + source.string() + "; " + c.script + "; write_blif abc.blif");
  const std::string abc_blif = read_file("abc.blif");
  ASSERT_GT(off_set_covers(abc_blif), 0) << "the mapping should exercise OFF-set covers";

  const std::string lut_size = std::to_string(c.lut_size);
  RunResult run = run_program(
      {"abc.blif", "abc.net", "-no_clustering", "-lut_size", lut_size, "-function_out", "abc.fun"});
  ASSERT_EQ(run.status, 0) << run.out;
  write_file("rebuilt.blif",
             rebuild_covers(abc_blif, c.lut_size, read_functions(read_file("abc.fun"))));
  const std::string log = run_abc("cec abc.blif rebuilt.blif");
  EXPECT_NE(log.find("Networks are equivalent"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Mappings, AbcFunctions,
    ::testing::Values(AbcMapping{"sin_k4", 4, "strash; if -K 4"},
                      AbcMapping{"voter_k4", 6, "strash; dch; if -K 6"},
                      AbcMapping{"sqrt_k4", 4, "strash; if -K 4; mfs; lutpack"},
                      AbcMapping{"arbiter_k4", 4, "strash; &get -n; &if -K 4; &put"}),
    [](const auto& info) { return info.param.circuit; });

} // namespace
} // namespace ploxen::test

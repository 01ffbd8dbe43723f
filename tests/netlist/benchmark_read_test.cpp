#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "netlist/packing.h"
#include "netlist_test_util.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

// Matches only at the very start of a line, so an indented directive is not counted, while a last
// line without a newline is.
int count_lines_starting_with(const std::string& text, const std::string& prefix) {
  int count = 0;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, prefix.size(), prefix) == 0)
      ++count;
    size_t newline = text.find('\n', at);
    if (newline == std::string::npos)
      break;
    at = newline + 1;
  }
  return count;
}

TEST(Benchmarks, EveryNetlistReadsPacksAndStaysConsistent) {
  SKIP_WITHOUT_BENCHMARKS();
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(benchmarks_dir())) {
    if (entry.path().extension() == ".blif")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  const std::regex lut_size_in_name("_k([2-7])\\.blif$");
  const std::regex only_unused_inputs("(Warning:  Input [^\\n]* is unused; removing it\\.\\n)*");
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::smatch match;
    std::string name = file.filename().string();
    ASSERT_TRUE(std::regex_search(name, match, lut_size_in_name));
    int k = std::stoi(match[1]);
    std::string text = read_file(file);
    ReadOutcome r = read_blif(text, k);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(std::regex_match(r.out, only_unused_inputs)) << r.out.substr(0, 500);
    EXPECT_EQ(r.err, "");
    Netlist& n = r.netlist;
    EXPECT_EQ(n.num_luts, count_lines_starting_with(text, ".names "));
    EXPECT_EQ(n.num_latches, count_lines_starting_with(text, ".latch "));
    pack_luts_and_ffs(n);
    compress_netlist(n);
    EXPECT_EQ(consistency_problems(n, k), "");
    std::ostringstream out, err;
    Console console{out, err};
    ClockNets is_clock = mark_clock_nets(n, true, console);
    EXPECT_EQ(is_clock.size(), n.nets.size());
  }
}

} // namespace
} // namespace ploxen::test

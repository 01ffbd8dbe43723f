// Clean ploxen netlists (the shared benchmarks) come out with the same functions and connections,
// and a second run changes nothing. The netlists over 1 MB are left to bench/prep_bench.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "prep/blif_reader.h"
#include "prep/prep_test_support.h"
#include "prep/truth_table.h"
#include "support/console.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

// Every LUT and latch of a flat netlist, keyed by its output name: the names of its inputs
// (with the clock last for a latch) and its truth table.
std::map<std::string, std::string> cells_by_output(const std::string& path) {
  std::ostringstream out, err;
  Console console{out, err};
  prep::PrepStats stats;
  prep::Design d;
  prep::read_blif_file(d, path, console, stats);
  const prep::BlifModel& n = d.models.at(0);
  std::map<std::string, std::string> cells;
  for (const auto& [key, ports] : {std::pair{".inputs", &n.inputs}, {".outputs", &n.outputs}})
    for (prep::NetId net : *ports)
      cells[key] += " " + std::string(n.nets.name(net));
  for (const prep::Lut& l : n.luts) {
    std::string text = "lut";
    for (uint32_t i = 0; i < l.num_inputs; ++i)
      text += " " + std::string(n.nets.name(n.inputs_of(l)[i]));
    const size_t words = prep::table_words(static_cast<int>(l.num_inputs));
    for (size_t w = 0; w < words; ++w)
      text += " " + std::to_string(n.table_of(l)[w] & prep::table_mask(l.num_inputs));
    cells[std::string(n.nets.name(l.output))] = text;
  }
  for (const prep::Latch& l : n.latches)
    cells[std::string(n.nets.name(l.output))] = "latch " + std::string(n.nets.name(l.input)) + " " +
                                                std::string(n.nets.name(l.control)) + " " +
                                                std::to_string(l.init);
  return cells;
}

TEST(PrepBenchmarks, CleanNetlistsKeepTheirFunctionsAndConnections) {
  if (!fs::exists(benchmarks_dir()))
    GTEST_SKIP() << "no shared benchmarks in " << benchmarks_dir();
  std::vector<fs::path> netlists;
  for (const auto& entry : fs::directory_iterator(benchmarks_dir()))
    if (entry.path().extension() == ".blif" && entry.file_size() < 1000000)
      netlists.push_back(entry.path());
  std::sort(netlists.begin(), netlists.end());
  ASSERT_FALSE(netlists.empty());
  for (const fs::path& netlist : netlists) {
    SCOPED_TRACE(netlist.filename().string());
    ScratchDir scratch;
    const std::string name = netlist.stem().string();
    const std::string k = name.substr(name.rfind("_k") + 2);
    const RunResult first = run_prep({netlist.string(), "once.blif", "-lut_size", k});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(cells_by_output("once.blif"), cells_by_output(netlist.string()));
    const RunResult second = run_prep({"once.blif", "twice.blif", "-lut_size", k});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(read_file("twice.blif"), read_file("once.blif"));
  }
}

} // namespace
} // namespace ploxen::test

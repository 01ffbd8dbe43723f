// Random small netlists with every construct that ploxen-prep rewrites (OFF-set covers, repeated
// inputs, yosys's constants, constant LUTs, buffers, .conn, latches of each form, dead logic) are
// prepared, and the output must compute the same outputs and latch inputs as the input for every
// assignment of the inputs and latch outputs. Both netlists are evaluated here straight from
// their text, by the BLIF rules, independently of the program's own truth tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "prep/blif_reader.h"
#include "prep/prep.h"
#include "support/console.h"

namespace ploxen::test {
namespace {

// One `.names` cover. A constant has no inputs and its row keeps an empty input part; a cover
// without rows is the constant 0.
struct Cover {
  std::vector<std::string> inputs;
  std::vector<std::pair<std::string, char>> rows; // input part, output value
};

// Of a latch only the data input and output are kept, so type, clock and initial value take no
// part in the comparison.
struct TextNetlist {
  std::vector<std::string> inputs, outputs;
  std::map<std::string, Cover> covers;                      // by output net
  std::vector<std::pair<std::string, std::string>> latches; // data input, output
};

// Collects rows under the last `.names` seen: `current` points into the map, whose elements stay
// in place as others are added. The other directives handled here, apart from the net lists, clear
// it, so that stray rows are ignored.
TextNetlist parse(const std::string& text) {
  TextNetlist n;
  std::istringstream in(text);
  std::string joined;
  Cover* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    // The backslash becomes a blank, which keeps the last word of this line apart from the first
    // of the next.
    if (!line.empty() && line.back() == '\\') {
      joined += line.substr(0, line.size() - 1) + " ";
      continue;
    }
    std::istringstream words(joined + line);
    joined.clear();
    std::vector<std::string> t;
    for (std::string w; words >> w;)
      t.push_back(w);
    if (t.empty())
      continue;
    if (t[0] == ".inputs" || t[0] == ".outputs") {
      auto& list = t[0] == ".inputs" ? n.inputs : n.outputs;
      list.insert(list.end(), t.begin() + 1, t.end());
    } else if (t[0] == ".names") {
      current = &n.covers[t.back()];
      current->inputs.assign(t.begin() + 1, t.end() - 1);
    } else if (t[0] == ".conn") {
      // A connection is stored as a one-input buffer: the single row `1 1` makes t[2] follow t[1].
      n.covers[t[2]] = {{t[1]}, {{"1", '1'}}};
      current = nullptr;
    } else if (t[0] == ".latch") {
      n.latches.emplace_back(t[1], t[2]);
      current = nullptr;
    } else if (t[0][0] == '.') {
      current = nullptr;
    } else if (current) {
      // A row of one word belongs to a constant: `1` is stored as an empty input part with output
      // '1'.
      current->rows.emplace_back(t.size() == 1 ? "" : t[0], t.back()[0]);
    }
  }
  return n;
}

// Computes a net by recursion through its cover, storing each result in `values`. The caller seeds
// that map with the free nets, where the recursion ends; the covers must have no combinational
// loop.
int evaluate(const TextNetlist& n, const std::string& net, std::map<std::string, int>& values) {
  if (auto known = values.find(net); known != values.end())
    return known->second;
  auto found = n.covers.find(net);
  int value = net == "$true" ? 1 : 0; // yosys's constants when undriven
  if (found != n.covers.end()) {
    const Cover& c = found->second;
    std::vector<int> in;
    for (const std::string& input : c.inputs)
      in.push_back(evaluate(n, input, values));
    bool covered = false;
    for (const auto& [plane, out] : c.rows) {
      bool match = true;
      // A row matches when every position is '-' or equals its input: "1-0" matches 1,0,0 and
      // 1,1,0. An empty row matches at once, which is how a constant 1 gets covered.
      for (size_t i = 0; i < plane.size(); ++i)
        match = match && (plane[i] == '-' || plane[i] - '0' == in[i]);
      covered = covered || match;
    }
    // The first row decides for the whole cover. Rows ending in 0 list where the output is 0, so
    // `0 0` gives 0 for input 0 and, being uncovered, 1 for input 1.
    const bool offset = !c.rows.empty() && c.rows[0].second == '0';
    value = offset ? !covered : covered;
  }
  values[net] = value;
  return value;
}

// Every cell draws its inputs from `nets`, and its own output joins that list only after the cell
// is written. No loop can arise, while one net can be drawn twice for the same cell.
std::string random_netlist(std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<std::string> nets;
  std::string text = ".model r\n.inputs";
  const int inputs = 1 + pick(4);
  for (int i = 0; i < inputs; ++i) {
    nets.push_back("i" + std::to_string(i));
    text += " " + nets.back();
  }
  std::string body = ".names $false\n.names $true\n1\n.names $undef\n";
  for (const char* constant : {"$false", "$true", "$undef"})
    nets.push_back(constant);
  const int cells = 1 + pick(14);
  for (int k = 0; k < cells; ++k) {
    const std::string out = "n" + std::to_string(k);
    // Out of 20 draws: 2 give a latch, 3 a buffer, 1 a .conn, 1 a constant and 13 a cover of one
    // to four inputs.
    const int kind = pick(20);
    if (kind < 2) {
      body += ".latch " + nets[pick(static_cast<int>(nets.size()))] + " " + out +
              std::vector<std::string>{"", " 0", " 2", " re NIL", " re NIL 1"}[pick(5)] + "\n";
    } else if (kind < 5) {
      // Both rows describe a buffer, the second through its OFF-set.
      body += ".names " + nets[pick(static_cast<int>(nets.size()))] + " " + out + "\n" +
              (pick(2) ? "1 1\n" : "0 0\n");
    } else if (kind < 6) {
      body += ".conn " + nets[pick(static_cast<int>(nets.size()))] + " " + out + "\n";
    } else if (kind < 7) {
      body += ".names " + out + "\n" + (pick(2) ? "1\n" : "");
    } else {
      const int width = 1 + pick(4);
      body += ".names";
      for (int i = 0; i < width; ++i)
        body += " " + nets[pick(static_cast<int>(nets.size()))];
      body += " " + out + "\n";
      // All rows of a cover share one output value, as `evaluate` judges by the first. Zero rows
      // can be drawn too, giving a constant 0.
      const char phase = pick(2) ? '1' : '0';
      for (int r = pick(5); r > 0; --r) {
        for (int i = 0; i < width; ++i)
          body += "01--"[pick(4)];
        body += std::string(" ") + phase + "\n";
      }
    }
    nets.push_back(out);
  }
  text += "\n.outputs";
  std::vector<std::string> outputs;
  for (int o = 1 + pick(3); o > 0; --o) {
    // Skipping the inputs and the three constants leaves only cell outputs. Repeats are dropped,
    // so one to three outputs remain, and cells that none of them reaches are dead logic.
    const std::string& net = nets[inputs + 3 + pick(cells)];
    if (std::find(outputs.begin(), outputs.end(), net) == outputs.end())
      outputs.push_back(net);
  }
  for (const std::string& net : outputs)
    text += " " + net;
  return text + "\n" + body + ".end\n";
}

TEST(PrepRandomNetlists, PreparedNetlistsComputeTheSameOutputsAndNextStates) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 400; ++round) {
    const std::string input = random_netlist(random);
    SCOPED_TRACE(input);
    std::ostringstream out, err;
    Console console{out, err};
    prep::PrepParams params;
    prep::PrepStats stats;
    prep::Design d;
    std::string output;
    try {
      prep::read_blif_text(d, input, "random.blif", console, stats);
      output = prep::prepare_design(d, params, console, stats).blif;
    } catch (const RunError&) {
      // A refused netlist counts as a failure, but the remaining rounds still run.
      ADD_FAILURE() << err.str();
      continue;
    }
    const TextNetlist before = parse(input), after = parse(output);
    ASSERT_EQ(after.outputs, before.outputs);
    // The free values: inputs and latch outputs (the latches are cut).
    std::vector<std::string> free = before.inputs;
    for (const auto& latch : before.latches)
      free.push_back(latch.second);
    // At most 4 inputs and 14 latches are free, so there are no more than 2^18 assignments. Bit i
    // sets free[i]: bits = 5 raises free[0] and free[2].
    for (unsigned bits = 0; bits < (1u << free.size()); ++bits) {
      std::map<std::string, int> given;
      for (size_t i = 0; i < free.size(); ++i)
        given[free[i]] = (bits >> i) & 1;
      // Each netlist needs its own map, since an internal net of the same name may compute
      // something else in the other.
      std::map<std::string, int> first = given, second = given;
      for (const std::string& net : before.outputs)
        ASSERT_EQ(evaluate(after, net, second), evaluate(before, net, first)) << net << output;
      // Only latches still present after preparation are compared, matched by output name; one
      // that the input lacks fails.
      for (const auto& latch : after.latches) {
        const std::string& q = latch.second;
        auto kept = std::find_if(before.latches.begin(), before.latches.end(),
                                 [&q](const auto& original) { return original.second == q; });
        ASSERT_NE(kept, before.latches.end()) << q;
        ASSERT_EQ(evaluate(after, latch.first, second), evaluate(before, kept->first, first))
            << "latch " << q << output;
      }
    }
  }
}

} // namespace
} // namespace ploxen::test

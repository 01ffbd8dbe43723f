/*
 * Reads the text of a packed netlist through the check library into plain records and compares
 * them with the expected netlist, gathering problems as text instead of stopping at the first.
 * Reading leaves its own problems in the NetFile, and the Checker reports those before it looks at
 * globals, pads and clusters. Without clustering, the cluster of each block is fully determined
 * and compared literally. With clustering, the grouping is taken from the file, and the checks ask
 * whether it is consistent and connects every block as expected.
 */
#include "net_file_check.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "check/net_file.h"
#include "support/console.h"

namespace ploxen::test {

namespace {

// Lines with the writer's backslash continuations joined back into one.
std::vector<std::string> joined_lines(const std::string& text) {
  // Pieces are joined without an added blank, so the blank count seen later is the one in the
  // text. A continuation left open at the end of the text is still returned as a line.
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line, pending;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\\') {
      pending += line.substr(0, line.size() - 1);
      continue;
    }
    lines.push_back(pending + line);
    pending.clear();
  }
  if (!pending.empty())
    lines.push_back(pending);
  return lines;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The writer ends every token of a pin list or subblock line with one blank; the reader is more
// lenient, so the layout is checked on the text.
void check_token_lines(const std::string& text, std::vector<std::string>& problems) {
  // Stops at the first bad line, so that one systematic layout error does not fill the problem
  // list.
  for (const std::string& line : joined_lines(text)) {
    if (!starts_with(line, "pinlist: ") && !starts_with(line, "subblock: "))
      continue;
    if (line.back() != ' ' || line.find("  ") != std::string::npos) {
      problems.push_back("tokens not each followed by one blank: " + line);
      return;
    }
  }
}

// The file as ploxen-check reads it, in the form the checks below compare.
NetFile read_with_check_library(const std::string& text) {
  // Names are copied into strings because `read` ends with the try block. A file that the reader
  // refuses yields no records, just a problem, and its text still goes through the layout check.
  NetFile file;
  std::ostringstream out, err;
  Console console{out, err};
  try {
    const check::NetFile read = check::read_net_text(text, "circuit.net", console);
    for (const check::NetGlobal& global : read.globals)
      file.globals.emplace_back(global.name);
    for (const check::NetPad& pad : read.pads)
      file.pads.push_back({pad.is_input, std::string(pad.name), {std::string(pad.net)}});
    for (const check::NetCluster& cluster : read.clusters) {
      NetFileClb clb{std::string(cluster.name), std::string(cluster.comment), {}, {}};
      for (int p = 0; p < cluster.num_pins; ++p)
        clb.pins.emplace_back(read.pin(cluster, p));
      for (int k = 0; k < cluster.num_subblocks; ++k) {
        const check::NetSubblock& sub = read.subblock(cluster, k);
        NetFileSubblock subblock{std::string(sub.name), {}};
        for (int f = 0; f < sub.num_fields; ++f)
          subblock.fields.emplace_back(read.field(sub, f));
        clb.subblocks.push_back(std::move(subblock));
      }
      file.clbs.push_back(std::move(clb));
    }
  } catch (const RunError&) {
    file.problems.push_back(out.str());
  }
  check_token_lines(text, file.problems);
  return file;
}

std::string field_or_open(bool connected, int number) {
  return connected ? std::to_string(number) : "open";
}

const char* type_comment(ExpectedKind kind) {
  switch (kind) {
  case ExpectedKind::Lut:
    return "Only LUT used.";
  case ExpectedKind::Latch:
    return "Only LATCH used.";
  default:
    return "Both LUT and LATCH used.";
  }
}

// Positions beyond the block's own inputs give "", which stands for an unconnected LUT input.
std::string input_net(const ExpectedBlock& block, int i) {
  return i < static_cast<int>(block.inputs.size()) ? block.inputs[i] : "";
}

std::string as_pin_name(const std::string& net) {
  return net.empty() ? "open" : net;
}

// Serves for a single run, as problems_ keeps growing, and holds references, so the three
// arguments must outlive it.
class Checker {
public:
  Checker(const ExpectedNetlist& x, const NetFile& f, const NetFileArchitecture& a)
      : x_(x), f_(f), a_(a) {
    for (int b = 0; b < static_cast<int>(x.logic.size()); ++b)
      block_of_name_[x.logic[b].name] = b;
  }

  std::vector<std::string> run() {
    // Reading problems go first so that the limit on the list cannot push them out.
    for (const std::string& p : f_.problems)
      problem("format: " + p);
    check_globals();
    check_pads();
    if (a_.clustered)
      check_clusters();
    else
      check_single_block_clusters();
    return problems_;
  }

private:
  void problem(const std::string& text) {
    // Further problems are dropped silently: a list of 20 means at least 20.
    if (problems_.size() < 20)
      problems_.push_back(text);
  }

  // Without global clocks the expected list stays empty, so any .global line is then a problem.
  void check_globals() {
    std::vector<std::string> expected;
    if (a_.global_clocks)
      for (const std::string& net : x_.nets)
        if (x_.is_clock.at(net))
          expected.push_back(net);
    if (f_.globals != expected)
      problem("the .global lines are not the clock nets in net order");
  }

  // Input pads come first, then output pads: output net y needs a pad named "out:y" whose only pin
  // is y.
  void check_pads() {
    std::vector<NetFilePad> expected;
    for (const std::string& net : x_.input_pads)
      expected.push_back({true, net, {net}});
    for (const std::string& net : x_.output_pads)
      expected.push_back({false, "out:" + net, {net}});
    if (f_.pads.size() != expected.size()) {
      problem("pad records: " + std::to_string(f_.pads.size()) + ", expected " +
              std::to_string(expected.size()));
      // With a differing count, comparing by index would only report shifted records.
      return;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
      const NetFilePad& got = f_.pads[i];
      if (got.is_input != expected[i].is_input || got.name != expected[i].name ||
          got.pins != expected[i].pins)
        problem("pad record " + std::to_string(i) + " is " + got.name + ", expected " +
                expected[i].name);
    }
  }

  // Cluster b must hold block b. With k = 4, inputs a and b, output y and clock c, the pins are a,
  // b, open, open, y, c and the fields 0, 1, open, open, 4, 5.
  void check_single_block_clusters() {
    const int k = a_.lut_size;
    if (f_.clbs.size() != x_.logic.size()) {
      problem(std::to_string(f_.clbs.size()) + " clusters for " + std::to_string(x_.logic.size()) +
              " logic blocks");
      return;
    }
    for (size_t b = 0; b < x_.logic.size(); ++b) {
      const ExpectedBlock& block = x_.logic[b];
      const NetFileClb& clb = f_.clbs[b];
      std::vector<std::string> pins, fields;
      for (int i = 0; i < k; ++i) {
        pins.push_back(as_pin_name(input_net(block, i)));
        fields.push_back(field_or_open(!input_net(block, i).empty(), i));
      }
      pins.push_back(block.output);
      pins.push_back(as_pin_name(block.clock));
      // The output field is connected in every case, unlike in the clustered form.
      fields.push_back(std::to_string(k));
      fields.push_back(field_or_open(!block.clock.empty(), k + 1));
      const std::string where = "cluster of block " + block.name;
      if (clb.name != block.name || clb.comment != type_comment(block.kind))
        problem(where + ": header names " + clb.name + " # " + clb.comment);
      if (clb.pins != pins)
        problem(where + ": wrong pin list");
      if (clb.subblocks.size() != 1 || clb.subblocks[0].name != block.name ||
          clb.subblocks[0].fields != fields)
        problem(where + ": wrong subblock line");
    }
  }

  void check_clusters() {
    // Holds the cluster of each block, -1 until a subblock line claims it. A cluster with a wrong
    // pin count is left before its lines are read, so its blocks are reported as unplaced too.
    std::vector<int> cluster_of(x_.logic.size(), -1);
    for (size_t c = 0; c < f_.clbs.size(); ++c)
      check_cluster(static_cast<int>(c), cluster_of);
    for (size_t b = 0; b < x_.logic.size(); ++b)
      if (cluster_of[b] < 0)
        problem("block " + x_.logic[b].name + " is in no cluster");
  }

  // The members of a cluster, by block index, in the order of its subblock lines.
  std::vector<int> members_of(const NetFileClb& clb, int c, std::vector<int>& cluster_of) {
    std::vector<int> members;
    for (const NetFileSubblock& sub : clb.subblocks) {
      auto found = block_of_name_.find(sub.name);
      if (found == block_of_name_.end()) {
        problem("cluster " + std::to_string(c) + ": unknown subblock " + sub.name);
        // The empty list makes the caller report 0 subblocks and leave this cluster; blocks
        // already claimed stay claimed.
        return {};
      }
      if (cluster_of[found->second] >= 0)
        problem("block " + sub.name + " is in two clusters");
      cluster_of[found->second] = c;
      members.push_back(found->second);
    }
    if (!std::is_sorted(members.begin(), members.end()))
      problem("cluster " + std::to_string(c) + ": subblocks not in block order");
    return members;
  }

  void check_cluster(int c, std::vector<int>& cluster_of) {
    const NetFileClb& clb = f_.clbs[c];
    const int I = a_.inputs_per_cluster, N = a_.cluster_size, Q = a_.clocks_per_cluster;
    const std::string where = "cluster " + std::to_string(c) + " (" + clb.name + ")";
    if (static_cast<int>(clb.pins.size()) != I + N + Q) {
      problem(where + ": " + std::to_string(clb.pins.size()) + " pins");
      return;
    }
    const std::vector<int> members = members_of(clb, c, cluster_of);
    const int n = static_cast<int>(members.size());
    // From here on there is a first subblock, and I + k stays within the output pins.
    if (n < 1 || n > N) {
      problem(where + ": " + std::to_string(n) + " subblocks");
      return;
    }
    if (clb.name != clb.subblocks[0].name || !clb.comment.empty())
      problem(where + ": header does not name its first subblock alone");
    // Nets that a member drives must reach other members through a ble_ field and not through an
    // input pin.
    std::set<std::string> driven_inside;
    for (int b : members)
      driven_inside.insert(x_.logic[b].output);

    // Filled by the subblock checks, so the pin groups can be checked only after all of them.
    std::set<int> used_pins;
    for (int k = 0; k < n; ++k)
      check_subblock(where, clb, members, k, driven_inside, used_pins);
    for (int k = n; k < N; ++k)
      if (clb.pins[I + k] != "open")
        problem(where + ": output pin of a missing BLE holds " + clb.pins[I + k]);
    check_pin_group(where, clb, 0, I, used_pins);
    check_pin_group(where, clb, I + N, I + N + Q, used_pins);
  }

  // Input or clock pins: each net on them appears once and is used by a subblock.
  void check_pin_group(const std::string& where, const NetFileClb& clb, int first, int end,
                       const std::set<int>& used_pins) {
    std::set<std::string> nets;
    for (int p = first; p < end; ++p) {
      if (clb.pins[p] == "open")
        continue;
      if (!nets.insert(clb.pins[p]).second)
        problem(where + ": net " + clb.pins[p] + " on two pins");
      if (!used_pins.count(p))
        problem(where + ": pin " + std::to_string(p) + " used by no subblock");
    }
  }

  // The net that an input field of a subblock connects to, "" for open.
  std::string resolve_input(const std::string& where, const NetFileClb& clb,
                            const std::vector<int>& members, const std::string& field,
                            const std::set<std::string>& driven_inside, std::set<int>& used_pins) {
    // Returns "?" for a field that leads nowhere. This differs from the "" of an open input, so
    // the caller reports a mismatch even where no net is expected.
    if (field == "open")
      return "";
    if (starts_with(field, "ble_")) {
      // The number is a position in this cluster, not a block index: ble_2 is the output of its
      // third subblock.
      int j = std::atoi(field.c_str() + 4);
      if (j < 0 || j >= static_cast<int>(members.size())) {
        problem(where + ": field " + field + " names no BLE");
        return "?";
      }
      return x_.logic[members[j]].output;
    }
    int p = std::atoi(field.c_str());
    if (field.find_first_not_of("0123456789") != std::string::npos || p >= a_.inputs_per_cluster) {
      problem(where + ": input field " + field + " is not an input pin");
      return "?";
    }
    used_pins.insert(p);
    if (driven_inside.count(clb.pins[p]))
      problem(where + ": net " + clb.pins[p] + " driven inside enters through input pin " + field);
    // A numbered field that leads to an open pin is wrong, as an unused input has to be written
    // "open".
    return clb.pins[p] == "open" ? "?" : clb.pins[p];
  }

  // True when every sink is a LUT input of a member. A net without sinks counts as inside as well.
  bool stays_inside(const std::string& net, const std::vector<int>& members) const {
    for (const ExpectedSink& sink : x_.sinks.at(net))
      if (sink.kind != ExpectedSink::LutInput ||
          std::find(members.begin(), members.end(), sink.block) == members.end())
        return false;
    return true;
  }

  void check_subblock(const std::string& cluster, const NetFileClb& clb,
                      const std::vector<int>& members, int k,
                      const std::set<std::string>& driven_inside, std::set<int>& used_pins) {
    const int K = a_.lut_size, I = a_.inputs_per_cluster, N = a_.cluster_size;
    const ExpectedBlock& block = x_.logic[members[k]];
    const std::vector<std::string>& fields = clb.subblocks[k].fields;
    const std::string where = cluster + " subblock " + block.name;
    // K input fields, one output field and one clock field.
    if (static_cast<int>(fields.size()) != K + 2) {
      problem(where + ": " + std::to_string(fields.size()) + " fields");
      return;
    }
    // Inputs are compared position by position, so a file that permutes the LUT inputs is
    // rejected.
    for (int i = 0; i < K; ++i) {
      std::string got = resolve_input(where, clb, members, fields[i], driven_inside, used_pins);
      if (got != input_net(block, i))
        problem(where + ": input " + std::to_string(i) + " is " + as_pin_name(got) + ", expected " +
                as_pin_name(input_net(block, i)));
    }
    const bool local = stays_inside(block.output, members);
    const std::string output_pin = local ? "open" : block.output;
    // Subblock k owns output pin I + k, which carries its net only if the net is needed outside
    // the cluster.
    if (clb.pins[I + k] != output_pin)
      problem(where + ": output pin holds " + clb.pins[I + k] + ", expected " + output_pin);
    // The pin of a local net is open either way, but the field follows the architecture. For I =
    // 10 and k = 2 it is "open" with muxes to the output pins and "12" without.
    const bool output_open = local && a_.muxes_to_cluster_output_pins;
    if (fields[K] != field_or_open(!output_open, I + k))
      problem(where + ": output field " + fields[K]);
    // The clock field must be open exactly when the block has no clock.
    if (block.clock.empty() != (fields[K + 1] == "open")) {
      problem(where + ": clock field " + fields[K + 1]);
      return;
    }
    if (block.clock.empty())
      return;
    int p = std::atoi(fields[K + 1].c_str());
    // The range is tested before the pin is read, since the number comes straight from the file.
    if (p < I + N || p >= static_cast<int>(clb.pins.size()) || clb.pins[p] != block.clock)
      problem(where + ": clock field " + fields[K + 1] + " does not reach " + block.clock);
    used_pins.insert(p);
  }

  const ExpectedNetlist& x_;
  const NetFile& f_;
  const NetFileArchitecture& a_;
  std::map<std::string, int> block_of_name_;
  std::vector<std::string> problems_;
};

} // namespace

NetFile parse_net_file(const std::string& text) {
  return read_with_check_library(text);
}

// An empty result means that the file matches the expected netlist.
std::vector<std::string> check_net_file(const ExpectedNetlist& expected, const NetFile& file,
                                        const NetFileArchitecture& arch) {
  return Checker(expected, file, arch).run();
}

} // namespace ploxen::test

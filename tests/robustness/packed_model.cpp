/*
 * Works out from BLIF text the netlist that must remain once flip-flops are absorbed into the LUTs
 * that feed them. The text is cut into logical lines, read into elements and a first-seen net
 * order, and then packed. Merges are settled before blocks are built, because they decide which
 * elements and nets vanish. Sinks come last, since they refer to blocks by their final index.
 */
#include "packed_model.h"

#include <set>
#include <sstream>

namespace ploxen::test {

namespace {

// One logical line: comments cut off, continued lines joined, split at blanks and tabs.
std::vector<std::vector<std::string>> logical_lines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  std::string raw, joined;
  while (std::getline(in, raw)) {
    raw = raw.substr(0, raw.find('#'));
    // The comment is cut first, so a backslash continues the line only when it is the very last
    // character left; a blank after it ends the line.
    bool continued = !raw.empty() && raw.back() == '\\';
    if (continued)
      raw.back() = ' ';
    joined += raw + " ";
    if (continued)
      continue;
    std::vector<std::string> tokens;
    std::istringstream words(joined);
    for (std::string word; words >> word;)
      tokens.push_back(word);
    lines.push_back(std::move(tokens));
    joined.clear();
  }
  return lines;
}

// The last net is the output only for a LUT; a flip-flop has its output at index 1 and its clock
// at index 2.
struct Element {
  bool is_latch = false;
  std::vector<std::string> nets; // LUT: inputs then output; flip-flop: data, output, clock
};

struct Reading {
  std::vector<std::string> inputs, outputs;
  std::vector<Element> elements;
  std::vector<std::string> first_seen;
};

Reading read(const std::string& blif) {
  Reading r;
  std::vector<std::string> names_lines; // names in order of appearance on logic lines
  for (const auto& tokens : logical_lines(blif)) {
    if (tokens.empty())
      continue;
    const std::string& head = tokens[0];
    std::vector<std::string> rest(tokens.begin() + 1, tokens.end());
    if (head == ".inputs")
      r.inputs = rest;
    else if (head == ".outputs")
      r.outputs = rest;
    else if (head == ".names") {
      r.elements.push_back({false, rest});
      names_lines.insert(names_lines.end(), rest.begin(), rest.end());
    } else if (head == ".latch") {
      // The trigger type at index 2 is skipped; at() throws when the line is too short to name a
      // clock.
      r.elements.push_back({true, {rest.at(0), rest.at(1), rest.at(3)}});
      names_lines.insert(names_lines.end(), r.elements.back().nets.begin(),
                         r.elements.back().nets.end());
    }
  }
  std::set<std::string> seen;
  // Inputs rank first, then outputs, then logic nets, wherever their lines stand. With inputs a b,
  // output q, ".names a b n" and ".latch n q re c 0", the order is a b q n c.
  for (const auto* list : {&r.inputs, &r.outputs, &names_lines})
    for (const std::string& name : *list)
      if (seen.insert(name).second)
        r.first_seen.push_back(name);
  return r;
}

} // namespace

ExpectedNetlist expected_packed_netlist(const std::string& blif) {
  const Reading r = read(blif);
  std::map<std::string, int> sink_count, lut_driver; // lut_driver: element index
  for (const std::string& out : r.outputs)
    ++sink_count[out];
  for (size_t e = 0; e < r.elements.size(); ++e) {
    const Element& el = r.elements[e];
    if (el.is_latch) {
      ++sink_count[el.nets[0]];
      ++sink_count[el.nets[2]];
    } else {
      // Stops before the output, so a constant LUT adds no sinks. A net listed twice by one LUT
      // counts twice.
      for (size_t i = 0; i + 1 < el.nets.size(); ++i)
        ++sink_count[el.nets[i]];
      lut_driver[el.nets.back()] = static_cast<int>(e);
    }
  }

  // A flip-flop merges with the LUT that drives its data input and nothing else.
  std::map<int, int> latch_of_lut;
  std::set<int> merged_latches;
  std::set<std::string> dead;
  for (size_t e = 0; e < r.elements.size(); ++e) {
    const Element& el = r.elements[e];
    // Output pads are in the count too: a LUT net read by one flip-flop has count 1 and merges,
    // but if it is also a primary output the count is 2 and both blocks stay.
    if (!el.is_latch || sink_count[el.nets[0]] != 1 || !lut_driver.count(el.nets[0]))
      continue;
    latch_of_lut[lut_driver[el.nets[0]]] = static_cast<int>(e);
    merged_latches.insert(static_cast<int>(e));
    dead.insert(el.nets[0]);
  }

  ExpectedNetlist x;
  for (const std::string& in : r.inputs) {
    if (sink_count[in] == 0)
      dead.insert(in);
    else
      x.input_pads.push_back(in);
  }
  x.output_pads = r.outputs;
  for (size_t e = 0; e < r.elements.size(); ++e) {
    const Element& el = r.elements[e];
    if (merged_latches.count(static_cast<int>(e)))
      continue;
    // A merged block takes the LUT's place in the order. LUT a b -> n with flip-flop n -> q on
    // clock c becomes one block named q, with inputs a b, output q and clock c.
    ExpectedBlock b;
    if (el.is_latch) {
      b = {el.nets[1], ExpectedKind::Latch, {el.nets[0]}, el.nets[1], el.nets[2]};
    } else {
      b.inputs.assign(el.nets.begin(), el.nets.end() - 1);
      b.output = el.nets.back();
      auto merged = latch_of_lut.find(static_cast<int>(e));
      if (merged != latch_of_lut.end()) {
        const Element& ff = r.elements[merged->second];
        b.kind = ExpectedKind::LutAndLatch;
        b.output = ff.nets[1];
        b.clock = ff.nets[2];
      }
      b.name = b.output;
    }
    x.logic.push_back(std::move(b));
  }
  for (const std::string& name : r.first_seen)
    if (!dead.count(name)) {
      x.nets.push_back(name);
      x.is_clock[name] = false;
      // Indexing alone creates the entry, so a net without sinks still has an empty list.
      x.sinks[name];
    }
  // Within a net, sinks follow block order, a block's LUT inputs before its clock pin; output pads
  // are appended last.
  for (int b = 0; b < static_cast<int>(x.logic.size()); ++b) {
    const ExpectedBlock& block = x.logic[b];
    for (const std::string& in : block.inputs)
      x.sinks[in].push_back({ExpectedSink::LutInput, b});
    if (!block.clock.empty()) {
      x.sinks[block.clock].push_back({ExpectedSink::ClockPin, b});
      x.is_clock[block.clock] = true;
    }
  }
  for (const std::string& out : x.output_pads)
    x.sinks[out].push_back({ExpectedSink::OutputPad, -1});
  return x;
}

} // namespace ploxen::test

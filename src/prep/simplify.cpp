#include "prep/simplify.h"

#include <numeric>

#include "prep/truth_table.h"

namespace ploxen::prep {

namespace {

// Fixes input `position` of the LUT to value and removes it.
void fix_input(BlifModel& n, Lut& l, uint32_t position, bool value) {
  const int inputs = static_cast<int>(l.num_inputs);
  std::vector<uint64_t> reduced(table_words(inputs - 1));
  cofactor(n.table_of(l), inputs, static_cast<int>(position), value, reduced.data());
  std::copy(reduced.begin(), reduced.end(), n.table_of(l));
  NetId* list = n.inputs_of(l);
  std::copy(list + position + 1, list + l.num_inputs, list + position);
  --l.num_inputs;
  l.rewritten = true;
}

// For every net, the LUTs that read it (each LUT once per distinct input).
struct LutSinks {
  std::vector<uint32_t> first; // per net, into luts; first[net + 1] ends the range
  std::vector<uint32_t> luts;
};

// Counts the readers of a net one slot up, so that the running sum gives the starts: nets with 2,
// 0 and 1 readers get 0, 2, 2, 3.
LutSinks collect_lut_sinks(const BlifModel& n) {
  LutSinks sinks;
  sinks.first.assign(n.nets.size() + 1, 0);
  for (const Lut& l : n.luts)
    if (!l.removed)
      for (uint32_t i = 0; i < l.num_inputs; ++i)
        ++sinks.first[n.inputs_of(l)[i] + 1];
  std::partial_sum(sinks.first.begin(), sinks.first.end(), sinks.first.begin());
  sinks.luts.resize(sinks.first.back());
  std::vector<uint32_t> fill(sinks.first.begin(), sinks.first.end() - 1);
  for (uint32_t index = 0; index < n.luts.size(); ++index) {
    const Lut& l = n.luts[index];
    if (!l.removed)
      for (uint32_t i = 0; i < l.num_inputs; ++i)
        sinks.luts[fill[n.inputs_of(l)[i]]++] = index;
  }
  return sinks;
}

} // namespace

uint32_t drop_vacuous_inputs(BlifModel& n, Lut& l) {
  uint32_t dropped = 0;
  // From the last input down, so that a removal moves only inputs already tested.
  for (uint32_t position = l.num_inputs; position-- > 0;) {
    if (depends_on(n.table_of(l), static_cast<int>(l.num_inputs), static_cast<int>(position)))
      continue;
    // Either value will do, as both halves of the table agree.
    fix_input(n, l, position, false);
    ++dropped;
  }
  return dropped;
}

// Works through a list of constant nets. AND of a and a net that is 0 has table 1000; fixing that
// input leaves 00, a is then ignored and dropped, and the output joins the list as a constant 0.
void fold_constants(BlifModel& n, int lut_size, PrepStats& stats) {
  std::vector<int8_t> value(n.nets.size(), -1);
  std::vector<NetId> constants;
  auto note_if_constant = [&](const Lut& l) {
    if (l.num_inputs == 0 && value[l.output] < 0) {
      value[l.output] = static_cast<int8_t>(n.table_of(l)[0] & 1);
      constants.push_back(l.output);
    }
  };
  for (Lut& l : n.luts) {
    if (l.removed)
      continue;
    // Merged covers, and covers too wide to be written, lose the inputs they ignore.
    if (l.rewritten || l.num_inputs > static_cast<uint32_t>(lut_size))
      stats.inputs_dropped += drop_vacuous_inputs(n, l);
    note_if_constant(l);
  }
  if (constants.empty())
    return;
  // The lists are not updated afterwards: LUTs only lose inputs here, and one whose constants are
  // already fixed is skipped by the folded test.
  const LutSinks sinks = collect_lut_sinks(n);
  while (!constants.empty()) {
    const NetId net = constants.back();
    constants.pop_back();
    for (uint32_t s = sinks.first[net]; s < sinks.first[net + 1]; ++s) {
      Lut& l = n.luts[sinks.luts[s]];
      bool folded = false;
      for (uint32_t position = l.num_inputs; position-- > 0;) {
        const int8_t v = value[n.inputs_of(l)[position]];
        if (v < 0)
          continue;
        fix_input(n, l, position, v == 1);
        ++stats.constants_folded;
        folded = true;
      }
      if (!folded)
        continue;
      stats.inputs_dropped += drop_vacuous_inputs(n, l);
      note_if_constant(l);
    }
  }
}

bool merge_repeated_inputs(BlifModel& n, Lut& l) {
  bool merged = false;
  // Keeps the first of two equal inputs and drops the later one: {a, b, a} becomes {a, b}, and the
  // table keeps only the rows where both agree.
  for (uint32_t second = l.num_inputs; second-- > 1;) {
    const NetId* list = n.inputs_of(l);
    uint32_t first = 0;
    while (first < second && list[first] != list[second])
      ++first;
    if (first == second)
      continue;
    const int inputs = static_cast<int>(l.num_inputs);
    std::vector<uint64_t> reduced(table_words(inputs - 1));
    identify_inputs(n.table_of(l), inputs, static_cast<int>(first), static_cast<int>(second),
                    reduced.data());
    std::copy(reduced.begin(), reduced.end(), n.table_of(l));
    NetId* writable = n.inputs_of(l);
    std::copy(writable + second + 1, writable + l.num_inputs, writable + second);
    --l.num_inputs;
    l.rewritten = true;
    merged = true;
  }
  return merged;
}

bool collapse_buffers(BlifModel& n, PrepStats& stats) {
  stats.buffers_kept = 0; // counted afresh on every pass: the kept ones are met again
  std::vector<NetId> joined(n.nets.size());
  std::iota(joined.begin(), joined.end(), 0);
  auto find = [&](NetId net) {
    NetId root = net;
    while (joined[root] != root)
      root = joined[root];
    while (joined[net] != root) {
      const NetId next = joined[net];
      joined[net] = root;
      net = next;
    }
    return root;
  };
  // Names that must survive: the ports, and latch outputs (checkers match latches by name),
  // but for a vendor cell's, which no checker reads (an output buffer behind a flip-flop then
  // gives the latch the port's name).
  std::vector<uint8_t> named(n.nets.size(), 0);
  std::vector<uint8_t> is_output(n.nets.size(), 0);
  for (NetId net : n.inputs)
    named[net] = 1;
  for (NetId net : n.outputs)
    named[net] = is_output[net] = 1;
  for (const Latch& l : n.latches)
    if (!l.removed && !l.vendor)
      named[l.output] = 1;

  bool any = false;
  for (Lut& l : n.luts) {
    if (l.removed || l.num_inputs != 1 || (n.table_of(l)[0] & 3) != 2)
      continue;
    const NetId source = find(n.inputs_of(l)[0]);
    const NetId target = l.output;
    if (source == target)
      continue; // a buffer that feeds itself: a loop, left as it is
    if (named[source] && named[target]) {
      ++stats.buffers_kept;
      continue;
    }
    l.removed = true;
    joined[target] = source;
    if (named[target]) {
      n.nets.rename(source, n.nets.name(target));
      named[source] = 1;
    }
    ++stats.buffers_collapsed;
    any = true;
  }
  if (!any)
    return false;
  bool merged = false;
  for (Lut& l : n.luts) {
    if (l.removed)
      continue;
    NetId* list = n.inputs_of(l);
    bool changed = false;
    for (uint32_t i = 0; i < l.num_inputs; ++i) {
      const NetId root = find(list[i]);
      changed = changed || root != list[i];
      list[i] = root;
    }
    l.output = find(l.output);
    if (changed && merge_repeated_inputs(n, l)) {
      ++stats.merged_input_luts;
      stats.inputs_dropped += drop_vacuous_inputs(n, l);
      merged = true;
    }
  }
  for (Latch& l : n.latches) {
    l.input = find(l.input);
    l.output = find(l.output);
    if (l.control != NO_NET)
      l.control = find(l.control);
  }
  for (NetId& net : n.outputs)
    net = find(net);
  return merged;
}

} // namespace ploxen::prep

#include "prep/next_state.h"

#include <algorithm>

#include "prep/simplify.h"
#include "prep/truth_table.h"

namespace ploxen::prep {

namespace {

constexpr uint32_t NO_LUT = UINT32_MAX;

// How many cells and ports read each net (a LUT once per distinct input).
std::vector<uint32_t> count_readers(const BlifModel& n) {
  std::vector<uint32_t> readers(n.nets.size(), 0);
  for (const Lut& l : n.luts)
    if (!l.removed)
      for (uint32_t i = 0; i < l.num_inputs; ++i)
        ++readers[n.inputs_of(l)[i]];
  for (const Latch& l : n.latches) {
    if (l.removed)
      continue;
    ++readers[l.input];
    if (l.control != NO_NET)
      ++readers[l.control];
  }
  for (NetId net : n.outputs)
    ++readers[net];
  return readers;
}

// Replaces input `position` of `outer` by the function of `inner`, whose output it is. The new
// inputs are outer's others in order, then inner's that outer does not have.
void compose(BlifModel& n, Lut& outer, uint32_t position, const Lut& inner) {
  std::vector<NetId> inputs;
  for (uint32_t i = 0; i < outer.num_inputs; ++i)
    if (i != position)
      inputs.push_back(n.inputs_of(outer)[i]);
  for (uint32_t i = 0; i < inner.num_inputs; ++i)
    if (std::find(inputs.begin(), inputs.end(), n.inputs_of(inner)[i]) == inputs.end())
      inputs.push_back(n.inputs_of(inner)[i]);
  auto var_of = [&](NetId net) {
    return static_cast<uint32_t>(std::find(inputs.begin(), inputs.end(), net) - inputs.begin());
  };
  const int width = static_cast<int>(inputs.size());
  std::vector<uint64_t> table(table_words(width), 0);
  for (size_t m = 0; m < (size_t{1} << width); ++m) {
    size_t inner_minterm = 0;
    for (uint32_t i = 0; i < inner.num_inputs; ++i)
      inner_minterm |= ((m >> var_of(n.inputs_of(inner)[i])) & 1) << i;
    size_t outer_minterm = 0;
    for (uint32_t i = 0; i < outer.num_inputs; ++i) {
      const size_t bit = i == position ? table_bit(n.table_of(inner), inner_minterm)
                                       : (m >> var_of(n.inputs_of(outer)[i])) & 1;
      outer_minterm |= bit << i;
    }
    if (table_bit(n.table_of(outer), outer_minterm))
      table[m / 64] |= uint64_t{1} << (m % 64);
  }
  // The new inputs and table go to the end of the shared arrays; the old ones are left unused.
  outer.first_input = static_cast<uint32_t>(n.lut_inputs.size());
  outer.num_inputs = static_cast<uint32_t>(width);
  n.lut_inputs.insert(n.lut_inputs.end(), inputs.begin(), inputs.end());
  outer.first_word = static_cast<uint32_t>(n.table_words.size());
  n.table_words.insert(n.table_words.end(), table.begin(), table.end());
  outer.rewritten = true;
}

// The number of distinct inputs of outer with input `position` replaced by inner's.
uint32_t composed_width(const BlifModel& n, const Lut& outer, uint32_t position, const Lut& inner) {
  uint32_t width = outer.num_inputs - 1;
  for (uint32_t i = 0; i < inner.num_inputs; ++i) {
    const NetId* begin = n.inputs_of(outer);
    const NetId* end = begin + outer.num_inputs;
    const NetId* found = std::find(begin, end, n.inputs_of(inner)[i]);
    width += found == end || static_cast<uint32_t>(found - begin) == position ? 1 : 0;
  }
  return width;
}

bool reads(const BlifModel& n, const Lut& l, NetId net) {
  return std::find(n.inputs_of(l), n.inputs_of(l) + l.num_inputs, net) !=
         n.inputs_of(l) + l.num_inputs;
}

} // namespace

bool fold_into_next_state_luts(BlifModel& n, int lut_size, PrepStats& stats) {
  if (stats.next_state_luts == 0)
    return false;
  const size_t folds_before = stats.next_state_folds;
  std::vector<uint32_t> readers = count_readers(n);
  std::vector<uint32_t> driver(n.nets.size(), NO_LUT);
  for (uint32_t i = 0; i < n.luts.size(); ++i)
    if (!n.luts[i].removed)
      driver[n.luts[i].output] = i;
  auto count_inputs = [&](const Lut& l, bool add) {
    for (uint32_t i = 0; i < l.num_inputs; ++i)
      add ? ++readers[n.inputs_of(l)[i]] : --readers[n.inputs_of(l)[i]];
  };
  for (uint32_t index = 0; index < n.luts.size(); ++index) {
    if (n.luts[index].removed || !n.luts[index].next_state)
      continue;
    // Inputs taken in from a folded LUT are appended, and are looked at in their turn.
    for (uint32_t position = 0; position < n.luts[index].num_inputs;) {
      Lut& outer = n.luts[index];
      const NetId net = n.inputs_of(outer)[position];
      const uint32_t source = driver[net];
      if (source == NO_LUT || source == index || readers[net] != 1 ||
          reads(n, n.luts[source], outer.output) ||
          composed_width(n, outer, position, n.luts[source]) > static_cast<uint32_t>(lut_size)) {
        ++position;
        continue;
      }
      Lut& inner = n.luts[source];
      count_inputs(outer, false);
      count_inputs(inner, false);
      compose(n, outer, position, inner);
      stats.inputs_dropped += drop_vacuous_inputs(n, outer);
      count_inputs(outer, true);
      inner.removed = true;
      driver[net] = NO_LUT;
      ++stats.next_state_folds;
    }
  }
  return stats.next_state_folds > folds_before;
}

} // namespace ploxen::prep

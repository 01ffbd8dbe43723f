/*
 * Appends LUTs to a model's shared arrays: each LUT owns one stretch of lut_inputs and one of
 * table_words, found by offset.
 */
#include "prep/design.h"

#include "prep/truth_table.h"

namespace ploxen::prep {

uint32_t add_lut(BlifModel& n, const NetId* inputs, uint32_t num_inputs, NetId output, int line) {
  Lut l;
  l.first_input = static_cast<uint32_t>(n.lut_inputs.size());
  l.num_inputs = num_inputs;
  l.first_word = static_cast<uint32_t>(n.table_words.size());
  l.output = output;
  l.line = line;
  l.order = n.next_order++;
  n.lut_inputs.insert(n.lut_inputs.end(), inputs, inputs + num_inputs);
  n.table_words.resize(n.table_words.size() + table_words(static_cast<int>(num_inputs)), 0);
  // May move the array, so a Lut& held across add_lut is no longer valid; keep the returned index.
  n.luts.push_back(l);
  return static_cast<uint32_t>(n.luts.size() - 1);
}

uint32_t add_buffer(BlifModel& n, NetId input, NetId output, int line) {
  const uint32_t index = add_lut(n, &input, 1, output, line);
  n.table_words[n.luts[index].first_word] = 0x2; // f(1) = 1, f(0) = 0
  return index;
}

} // namespace ploxen::prep

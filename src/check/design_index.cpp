/*
 * Builds the lookup tables once in the constructor, after which each query is a name lookup
 * followed by array accesses. The index keeps a reference to the design, which must outlive it.
 */
#include "check/design_index.h"

namespace ploxen::check {

DesignIndex::DesignIndex(const PackedDesign& design) : design_(design) {
  // A netlist's net names are distinct, so the table numbers them as the design does.
  names_.reserve(design.nets.size());
  for (const DesignNet& n : design.nets)
    names_.add(n.name);
  // Output pads grouped by their net (counting sort, so the groups keep block order).
  first_output_pad_.assign(design.nets.size() + 1, 0);
  // Counts go one place to the right, so that the running sum turns them into start offsets. With
  // 3 nets and pads on nets 0, 2 and 2, the counts 0 1 0 2 become 0 1 1 3: net 2 starts at 1 and
  // has 2 pads.
  for (const DesignBlock& b : design.blocks)
    if (b.kind == BlockKind::OutputPad)
      ++first_output_pad_[b.output + 1];
  for (size_t n = 1; n < first_output_pad_.size(); ++n)
    first_output_pad_[n] += first_output_pad_[n - 1];
  output_pads_.resize(first_output_pad_.back());
  // A copy of the starts to advance while filling, since output_pads still needs the originals.
  std::vector<int> next(first_output_pad_.begin(), first_output_pad_.end() - 1);
  for (int b = 0; b < design.num_blocks(); ++b)
    if (design.blocks[b].kind == BlockKind::OutputPad)
      output_pads_[next[design.blocks[b].output]++] = b;
}

int DesignIndex::net(std::string_view name) const {
  const int n = names_.find(name);
  return n < 0 ? kNotFound : n;
}

int DesignIndex::input_pad(std::string_view name) const {
  int n = net(name);
  if (n == kNotFound)
    return kNotFound;
  int driver = design_.nets[n].driver;
  return design_.blocks[driver].kind == BlockKind::InputPad ? driver : kNotFound;
}

int DesignIndex::logic_block(std::string_view name) const {
  int n = net(name);
  if (n == kNotFound)
    return kNotFound;
  int driver = design_.nets[n].driver;
  const DesignBlock& b = design_.blocks[driver];
  return is_logic(b.kind) && b.name == name ? driver : kNotFound;
}

std::span<const int> DesignIndex::output_pads(std::string_view name) const {
  constexpr std::string_view prefix = "out:";
  if (name.substr(0, prefix.size()) != prefix)
    return {};
  int n = net(name.substr(prefix.size()));
  if (n == kNotFound)
    return {};
  // The span points into output_pads_, so it is valid only as long as the index; a net without
  // pads gives an empty one.
  return {output_pads_.data() + first_output_pad_[n],
          static_cast<size_t>(first_output_pad_[n + 1] - first_output_pad_[n])};
}

} // namespace ploxen::check

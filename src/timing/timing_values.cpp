#include "timing/timing_values.h"

#include "support/huge_pages.h"
#include "timing/timing_graph.h"

namespace ploxen {

namespace {

size_t chunks_for(size_t entries) {
  return (entries + kChunk - 1) / kChunk;
}

template <class T>
void fill_on_huge_pages(std::vector<T>& array, size_t size, const T& value = T()) {
  reserve_on_huge_pages(array, size);
  array.resize(size, value);
}

} // namespace

// Before the first analysis every block holds its allocation values; a source arrives at 0.
TimingValues::TimingValues(const TimingGraph& graph)
    : edge_chunks(chunks_for(graph.forward.num_edges)), edge_chunk_stale(edge_chunks.size(), 1),
      slack_chunks(chunks_for(graph.inputs.slot.size())),
      slack_chunk_stale(slack_chunks.size(), 1) {
  fill_on_huge_pages(pin_arrival_time, graph.netlist.pin_storage.size(), 0.0f);
  fill_on_huge_pages(input_slack, graph.inputs.slot.size(), -1.0f);
  fill_on_huge_pages(arrivals, graph.num_positions());
  fill_on_huge_pages(requireds, graph.num_positions());
  smallest_slack.assign(graph.num_positions(), 0.0f);
  for (size_t p = 0; p < arrivals.size(); ++p) {
    if (graph.is_source[graph.block_at_position[p]])
      arrivals[p].arrival_time = 0.0f;
  }
  for (PathCountMaxima* maxima : {&forward_most_paths, &backward_most_paths}) {
    maxima->most.assign(chunks_for(arrivals.size()), 0);
    maxima->stale.assign(maxima->most.size(), 1);
  }
}

} // namespace ploxen

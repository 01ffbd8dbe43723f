// What the forms of the passes share: taking slacks from the pin arrivals, and gathering the
// figures a pass reports in its order (the critical delay and block, the delay sum, the largest
// path count, the count of smallest slacks) again over chunks of entries, each with a summary
// that tells when the whole chunk cannot change the result.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "timing/pass_form.h"

namespace ploxen {

using namespace timing_arithmetic;

float take_slacks(TimingValues& values, const TimingGraph& graph, int first, int end,
                  float required_time) {
  float smallest = std::numeric_limits<float>::infinity();
  for (int input = first; input < end; ++input) {
    values.input_slack[input] =
        slack_at(required_time, values.pin_arrival_time[graph.inputs.slot[input]]);
    smallest = std::min(smallest, values.input_slack[input]);
  }
  return smallest;
}

void take_unsettled_slacks(const PassSubject& subject) {
  const TimingGraph& graph = subject.graph;
  TimingValues& values = subject.values;
  for (const int b : graph.unsettled_blocks) {
    const int p = graph.position_of_block[b];
    values.smallest_slack[p] =
        take_slacks(values, graph, graph.inputs.begin[b], graph.inputs.begin[b + 1],
                    values.requireds[p].required_time);
  }
}

// A chunk whose latest arrival cannot raise the critical delay holds no arrival that can, and a
// chunk that keeps the delay sum within one power of two adds a whole number of spacings for
// each kind of connection.
ForwardResult gather_forward_result(const PassSubject& subject, const NetDelays& delay) {
  const TimingGraph& graph = subject.graph;
  TimingValues& values = subject.values;
  SinglePrecisionSum<kConnectionKinds> delay_sum = connection_delay_sum(delay);
  ForwardResult result;
  int critical_position = -1;
  const int num_edges = graph.forward.num_edges;
  for (size_t c = 0; c < values.edge_chunks.size(); ++c) {
    const int begin = static_cast<int>(c) * kChunk;
    const int end = std::min(begin + kChunk, num_edges);
    EdgeChunk& chunk = values.edge_chunks[c];
    if (values.edge_chunk_stale[c]) {
      float latest = -std::numeric_limits<float>::infinity();
      graph.forward.for_each_edge(begin, end, [&](int e, int s) {
        const float arrival = values.pin_arrival_time[graph.forward_edge_slot(e, s)];
        latest = arrival > latest ? arrival : latest;
      });
      chunk.latest = latest;
      values.edge_chunk_stale[c] = 0;
    }
    int64_t count[kConnectionKinds];
    std::copy(chunk.kinds, chunk.kinds + kConnectionKinds, count);
    if (!delay_sum.add_many(count)) {
      for (int e = begin; e < end; ++e)
        delay_sum.add(values.forward_kind[e]);
    }
    if (!raises_critical_delay(chunk.latest, result.critical_delay))
      continue;
    graph.forward.for_each_edge(begin, end, [&](int e, int s) {
      const float arrival = values.pin_arrival_time[graph.forward_edge_slot(e, s)];
      if (raises_critical_delay(arrival, result.critical_delay)) {
        result.critical_delay = arrival;
        critical_position = graph.forward.far_end[e];
      }
    });
  }
  if (critical_position >= 0)
    result.critical_block = graph.block_at_position[critical_position];
  result.delay_sum = delay_sum.value();
  result.connections = num_edges;
  result.max_paths = values.forward_most_paths.largest(
      values.arrivals.size(), [&](size_t p) { return values.arrivals[p].most_paths; });
  return result;
}

namespace {

void refresh_slack_chunk(TimingValues& values, size_t c) {
  const size_t begin = c * kChunk;
  const size_t end = std::min(begin + kChunk, values.input_slack.size());
  SlackChunk chunk{std::numeric_limits<float>::infinity(), 0.0f, 0};
  for (size_t i = begin; i < end; ++i) {
    const float slack = values.input_slack[i];
    chunk.smallest = slack < chunk.smallest ? slack : chunk.smallest;
    chunk.largest = std::max(chunk.largest, slack);
    chunk.zeros += slack == 0.0f;
  }
  values.slack_chunks[c] = chunk;
  values.slack_chunk_stale[c] = 0;
}

// Many stale chunks (after a whole sweep) are refreshed by the team, in runs of chunks to
// whichever thread comes for them, so that none waits for one held up.
void refresh_stale_slack_chunks(const PassSubject& subject) {
  constexpr ptrdiff_t kChunksWorthATeam = 4096;
  TimingValues& values = subject.values;
  if (subject.team.threads() <= 1 ||
      std::count(values.slack_chunk_stale.begin(), values.slack_chunk_stale.end(), 1) <
          kChunksWorthATeam)
    return;
  constexpr size_t kChunksAtATime = 1024;
  std::atomic<size_t> next{0};
  auto refresh = [&](int) {
    for (size_t first; (first = next.fetch_add(kChunksAtATime)) < values.slack_chunks.size();) {
      const size_t end = std::min(first + kChunksAtATime, values.slack_chunks.size());
      for (size_t c = first; c < end; ++c) {
        if (values.slack_chunk_stale[c])
          refresh_slack_chunk(values, c);
      }
    }
  };
  subject.team.team().run_with_any(refresh);
}

} // namespace

// The count of smallest slacks depends on the order the slacks are met in: block order. Every
// slack is zero, at least the tolerance, or not a number. A chunk whose smallest slack neither
// ties with nor undercuts the current smallest holds no slack that does; once the smallest has
// reached zero nothing can replace it, and what is left is to count the zeros.
SlackResult gather_slacks(const PassSubject& subject) {
  TimingValues& values = subject.values;
  refresh_stale_slack_chunks(subject);
  SlackResult result;
  for (size_t c = 0; c < values.slack_chunks.size(); ++c) {
    if (values.slack_chunk_stale[c])
      refresh_slack_chunk(values, c);
    const SlackChunk& chunk = values.slack_chunks[c];
    result.largest = std::max(result.largest, chunk.largest);
    if (result.smallest == 0.0f) {
      result.num_smallest += chunk.zeros;
      continue;
    }
    if (!(std::fabs(static_cast<double>(chunk.smallest) - result.smallest) < kTolerance ||
          chunk.smallest < result.smallest))
      continue;
    const size_t end = std::min((c + 1) * kChunk, values.input_slack.size());
    for (size_t i = c * kChunk; i < end; ++i)
      fold_smallest_slack(result.smallest, result.num_smallest, values.input_slack[i]);
  }
  return result;
}

} // namespace ploxen

#include "timing/literal_timing.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "support/console.h"
#include "timing/delay_model.h"

namespace ploxen::test {

namespace {

// Two times closer than this count as equal, so paths that differ only by float rounding are still
// counted as ties.
constexpr double kEps = 1e-6;

// Path counts can double at each level of logic, so the sum is taken in 64 bits and held at
// INT_MAX: INT_MAX + 1 gives INT_MAX. Only the upper end is checked because the counts start at 1
// and only grow by adding.
int add_paths(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

// Converting an out-of-range double to int is undefined, so such values give INT_MIN. The test is
// negated so that NaN, which fails both comparisons, lands there too. The lower bound is one below
// INT_MIN because -2147483648.5 still truncates to a valid int.
int truncated(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return INT_MIN;
  return static_cast<int>(value);
}

bool is_flip_flop(BlockType type) {
  return type == LATCH || type == LUT_AND_LATCH;
}

} // namespace

// Builds a min-heap and fills the result from the back, so the 0-based indices come out from the
// largest value to the smallest. For {0.2, 0.9, 0.5} the heap gives up elements 1, 3, 2, stored at
// places 2, 1, 0, and the result is {1, 2, 0}.
std::vector<int> literal_heapsort(const std::vector<float>& value) {
  const int n = static_cast<int>(value.size());
  std::vector<int> index(n);
  if (n <= 0)
    return index;
  std::vector<int> h(n + 1);
  auto val = [&](int e) { return value[e - 1]; };
  h[1] = 1;
  for (int i = 2; i <= n; ++i) {
    h[i] = i;
    int j = i;
    while (j > 1 && val(h[j / 2]) > val(h[j])) {
      std::swap(h[j / 2], h[j]);
      j /= 2;
    }
  }
  for (int size = n; size >= 1; --size) {
    const int e = h[1];
    // The last leaf moves to the root and the heap shrinks by one; the loop below sifts it down
    // until no child is smaller or equal.
    h[1] = h[size];
    const int heap = size - 1;
    int j = 1;
    for (;;) {
      int child = 2 * j;
      if (child > heap)
        break;
      // Strict comparison keeps the left child when both are equal. This, like the test below,
      // decides the order of equal values.
      if (child + 1 <= heap && val(h[child]) > val(h[child + 1]))
        ++child;
      // An equal child is swapped up as well. Stopping on equality would still sort correctly but
      // would return tied blocks in another order.
      if (!(val(h[child]) <= val(h[j])))
        break;
      std::swap(h[child], h[j]);
      j = child;
    }
    index[size - 1] = e - 1;
  }
  return index;
}

// The netlist and the clock flags are held by reference and must outlive this object. Types, pin
// counts and net sizes are read here once, so a netlist changed afterwards no longer matches the
// stored counts.
LiteralTiming::LiteralTiming(const Netlist& netlist, int lut_size, const ClockNets& is_clock)
    : netlist_(netlist), lut_size_(lut_size), is_clock_(is_clock) {
  const int n = netlist.num_blocks();
  const size_t stride = static_cast<size_t>(lut_size) + 1;
  arrival_time.assign(n, -1.0f);
  required_time.assign(n, 10000.0f);
  criticality.assign(n, -1.0f);
  num_paths_from_sources.assign(n, 1);
  num_paths_to_sinks.assign(n, 1);
  net_pin_number.assign(n * stride, -1);
  for (int x = 0; x < netlist.num_nets(); ++x) {
    std::span<const int> pins = netlist.pins(x);
    // A net with no driver is left out, so its consumers keep -1 in net_pin_number and the later
    // passes ignore those inputs.
    if (pins.empty() || pins[0] == OPEN)
      continue;
    for (size_t p = 0; p < pins.size(); ++p) {
      const Block& block = netlist.blocks[pins[p]];
      int* entry = &net_pin_number[pins[p] * stride];
      if (block.type == INPAD || (block.type != OUTPAD && p == 0)) {
        entry[0] = 0;
      } else if (block.type == OUTPAD) {
        entry[0] = static_cast<int>(p);
      } else {
        // A net wired to several inputs of one block matches them all at each of its pins, so the
        // last pin wins: inputs 1 and 3 on pins 2 and 3 both end up with 3. Clock pins sit beyond
        // lut_size and get no entry here.
        for (int j = 1; j <= lut_size; ++j) {
          if (block.nets[j] == x)
            entry[j] = static_cast<int>(p);
        }
      }
    }
  }
  const size_t slots = netlist.pin_storage.size();
  pin_arrival_time.assign(slots, 0.0f);
  pin_slack.assign(slots, -1.0f);
  forward_criticality.assign(slots, -1.0f);
  backward_criticality.assign(slots, -1.0f);
  is_source.assign(n, 0);
  is_sink.assign(n, 0);
  in_count.assign(n, 0);
  out_count.assign(n, 0);
  for (int b = 0; b < n; ++b) {
    const Block& block = netlist.blocks[b];
    const int out = block.nets[0];
    const bool clock_out = out != OPEN && is_clock[out] != 0;
    // A pin count of 1 means an output and no inputs, so such a block has nothing to wait for and
    // starts paths like a pad.
    is_source[b] = block.type == INPAD || is_flip_flop(block.type) ||
                   (block.type != OUTPAD && block.pin_count == 1);
    // A flip-flop is both source and sink, which cuts paths at registers. Logic that drives a
    // clock net is a sink too, because neither walk follows clock nets.
    is_sink[b] =
        block.type == OUTPAD || is_flip_flop(block.type) || (block.type != INPAD && clock_out);
    if (is_source[b]) {
      sources_.push_back(b);
      arrival_time[b] = 0.0f;
    }
    if (is_sink[b])
      sinks_.push_back(b);
    // Number of connections the forward walk must see before the block's arrival time is final.
    // The output is taken off, and for flip-flops the clock as well: a LUT_AND_LATCH with 3 inputs
    // has 5 pins and waits for 3.
    in_count[b] = block.type == OUTPAD       ? 1
                  : block.type == LUT        ? block.pin_count - 1
                  : is_flip_flop(block.type) ? block.pin_count - 2
                                             : 0;
    // Number of connections the backward walk must see before it expands the block. An input pad
    // gets 1 whatever its fan-out, which does no harm because backward_walk() skips pads when it
    // takes them from the queue.
    if (block.type == OUTPAD || out == OPEN || clock_out)
      out_count[b] = 0;
    else if (block.type == INPAD)
      out_count[b] = 1;
    else
      out_count[b] = netlist.nets[out].num_pins - 1;
  }
  // Before the first analyse() the order is simply by block number.
  critindexarray.resize(n);
  for (int b = 0; b < n; ++b)
    critindexarray[b] = b;
  const char* format = "%7s %7s %7s %7s %8s %8s\n";
  length_text =
      strprintf(format, "", "Num", "", "Num", "Avg", "Avg") +
      strprintf(format, "Cluster", "Blocks", "Crit", "Crit", "Dist", "Pt to Pt") +
      strprintf(format, "Num", "Packed", "Dist", "Conn", "Sinks", "Dist") +
      strprintf(format, "-------", "-------", "-------", "-------", "--------", "--------");
}

// Gives the inclusive range of `nets` entries that carry timed inputs. For an input pad it is 1 to
// 0, so loops over it do nothing; the clock entry at lut_size_ + 1 always stays outside.
void LiteralTiming::timing_inputs(const Block& block, int& first, int& last) const {
  first = block.type == OUTPAD ? 0 : 1;
  last = block.type == OUTPAD ? 0 : block.type == INPAD ? 0 : lut_size_;
}

// The run's model as its rule says; any other registered model as it gives the delay of a kind of
// connection (inside one cluster or not, from a source or not).
double LiteralTiming::net_delay(const TimingDelays& delays, std::span<const int> clusters, int u,
                                int v) const {
  const bool local = clusters[u] == clusters[v] && clusters[u] != -1;
  if (delays.model != kClusterLocalityModel)
    return find_delay_model(delays.model)->net_delay(delays, local, is_source[u] != 0);
  return local ? delays.intra_cluster_net_delay : delays.inter_cluster_net_delay;
}

// Visits blocks in topological order: a block is queued once `remaining` shows that all its inputs
// have been seen. Blocks on a combinational loop never reach zero, so they are never expanded and
// the walk still ends.
LiteralTiming::Forward LiteralTiming::forward_walk(const TimingDelays& delays,
                                                   std::span<const int> clusters) {
  Forward f;
  const double bd = delays.block_delay;
  std::vector<int> queue(sources_);
  // Sources start as queued, so a flip-flop reached again through its data input records the
  // arrival there but is not expanded twice.
  std::vector<uint8_t> queued(is_source);
  std::vector<int> remaining(in_count);
  for (size_t head = 0; head < queue.size(); ++head) {
    const int u = queue[head];
    const Block& block = netlist_.blocks[u];
    const int o = block.nets[0];
    if (block.type == OUTPAD || o == OPEN || is_clock_[o] || netlist_.nets[o].num_pins <= 1)
      continue;
    for (int p = 1; p < netlist_.nets[o].num_pins; ++p) {
      const int v = netlist_.pin(o, p);
      const double d = net_delay(delays, clusters, u, v);
      f.delay_sum = static_cast<float>(static_cast<double>(f.delay_sum) + (bd + d));
      // arrival_time of a flip-flop may already hold the time at its data input, so a path leaving
      // a source restarts from zero instead of reading it.
      const float a =
          is_source[u] ? static_cast<float>(bd + d) : static_cast<float>(d + arrival_time[u] + bd);
      const int paths = is_source[u] ? 1 : num_paths_from_sources[u];
      // Counts the paths that set the latest arrival: a tie adds, a later arrival replaces, an
      // earlier one changes nothing. With 1 path at 2.2, a tie bringing 2 makes 3, and a single
      // path at 3.3 then resets it to 1. This must run before arrival_time[v] is raised below.
      if (std::fabs(static_cast<double>(arrival_time[v]) - a) < kEps)
        num_paths_from_sources[v] = add_paths(num_paths_from_sources[v], paths);
      else if (a > arrival_time[v])
        num_paths_from_sources[v] = paths;
      // Taken from the running counts, so a high count stays the maximum even if a later arrival
      // replaces it.
      if (num_paths_from_sources[v] > f.max_paths)
        f.max_paths = num_paths_from_sources[v];
      pin_arrival_time[slot(o, p)] = a;
      if (a > arrival_time[v])
        arrival_time[v] = a;
      // A new maximum must win by at least kEps, so among equal ends the first one reached stays
      // the critical block.
      if (std::fabs(static_cast<double>(a) - f.critical_delay) >= kEps && a > f.critical_delay) {
        f.critical_delay = a;
        f.critical_block = v;
      }
      if (--remaining[v] == 0 && !queued[v]) {
        queued[v] = 1;
        // More connections arrived than the block's pin count allows. The walk stops here, and
        // analyse() reports it as -1.
        queue.push_back(v);
      } else if (remaining[v] < 0) {
        f.overdiscovered = true;
        return f;
      }
      ++f.connections;
    }
  }
  return f;
}

// Mirror of the forward walk, from the sinks towards the drivers. Needs the arrival times and
// critical delay of forward_walk(), and returns the largest path count met on the way.
int LiteralTiming::backward_walk(const TimingDelays& delays, std::span<const int> clusters,
                                 float critical) {
  // Every block starts with the whole critical delay available; sinks keep that value, since only
  // non-sinks are lowered below.
  for (float& r : required_time)
    r = critical;
  int max_paths = 0;
  const double bd = delays.block_delay;
  std::vector<int> queue(sinks_);
  std::vector<uint8_t> queued(is_sink);
  std::vector<int> remaining(out_count);
  const size_t stride = static_cast<size_t>(lut_size_) + 1;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int v = queue[head];
    const Block& block = netlist_.blocks[v];
    if (block.type == INPAD)
      continue;
    int first, last;
    timing_inputs(block, first, last);
    for (int k = first; k <= last; ++k) {
      const int x = block.nets[k];
      if (x == OPEN || net_pin_number[v * stride + k] < 0)
        continue;
      const int u = netlist_.driver(x);
      const double d = net_delay(delays, clusters, u, v);
      const float r = static_cast<float>(required_time[v] - d - bd);
      --remaining[u];
      const int paths = is_sink[v] ? 1 : num_paths_to_sinks[v];
      if (std::fabs(static_cast<double>(arrival_time[u]) - r) < kEps)
        num_paths_to_sinks[u] = add_paths(num_paths_to_sinks[u], paths);
      else if (r < required_time[u])
        num_paths_to_sinks[u] = paths;
      if (num_paths_to_sinks[u] > max_paths)
        max_paths = num_paths_to_sinks[u];
      // Comes after the path count, which compares `r` with the value before this update.
      if (!is_sink[u] && r < required_time[u])
        required_time[u] = r;
      if (remaining[u] == 0 && !queued[u]) {
        queued[u] = 1;
        queue.push_back(u);
      }
    }
  }
  return max_paths;
}

// Works in two sweeps because each criticality is scaled by the largest slack, known only after
// the first. num_smallest returns how many connections share the smallest slack.
void LiteralTiming::slacks_and_criticalities(const Forward& forward, int backward_paths,
                                             std::span<const int> clusters, int& num_smallest) {
  const size_t stride = static_cast<size_t>(lut_size_) + 1;
  float smallest = 10000.0f, largest = 0.0f;
  num_smallest = 0;
  // Visits every timed input whose net has a driver. A net wired to two inputs of a block is
  // visited once for each, with the same slot.
  auto each_input = [&](auto&& visit) {
    for (int b = 0; b < netlist_.num_blocks(); ++b) {
      const Block& block = netlist_.blocks[b];
      if (block.type == INPAD)
        continue;
      int first, last;
      timing_inputs(block, first, last);
      for (int k = first; k <= last; ++k) {
        const int x = block.nets[k];
        const int q = x == OPEN ? -1 : net_pin_number[b * stride + k];
        if (q >= 0)
          visit(b, x, slot(x, q));
      }
    }
  };
  each_input([&](int b, int, size_t s) {
    float slack = static_cast<float>(static_cast<double>(required_time[b]) - pin_arrival_time[s]);
    // Rounding can leave a tiny or negative slack on a critical connection; making it exactly 0
    // lets all of them tie as the smallest.
    if (slack < kEps)
      slack = 0.0f;
    pin_slack[s] = slack;
    if (std::fabs(static_cast<double>(slack) - smallest) < kEps) {
      ++num_smallest;
    } else if (slack < smallest) {
      smallest = slack;
      num_smallest = 1;
    }
    if (slack > largest)
      largest = slack;
  });
  const int n = netlist_.num_blocks();
  std::vector<float> paths_term(n), distance_term(n);
  for (int b = 0; b < n; ++b) {
    // Small tie-breakers on top of the slack: blocks on more paths rank higher, by at most about
    // 0.01, then those with later arrival, by at most about 0.0001. Counts of 2 and 3 with maxima
    // of 4 and 6 give 5 * 0.01 / 10 = 0.005. The sums are made in double because saturated counts
    // would overflow an int.
    paths_term[b] = static_cast<float>(
        (static_cast<double>(num_paths_from_sources[b]) + num_paths_to_sinks[b]) * 0.01 /
        (static_cast<double>(forward.max_paths) + backward_paths));
    distance_term[b] =
        static_cast<float>(static_cast<double>(arrival_time[b]) * 0.0001 / forward.critical_delay);
  }
  each_input([&](int b, int x, size_t s) {
    // Slack 0 gives 1 and the largest slack gives 0; with a largest of 4, slack 1 gives 0.75. When
    // all slacks are 0, everything is equally critical and the division is avoided.
    const double h = largest > kEps ? 1.0 - static_cast<double>(pin_slack[s]) / largest : 1.0;
    const int u = netlist_.driver(x);
    // The forward value takes the tie-breakers of the driver, the backward value those of the
    // consuming block.
    forward_criticality[s] = static_cast<float>(h + paths_term[u] + distance_term[u]);
    backward_criticality[s] = static_cast<float>(h + paths_term[b] + distance_term[b]);
    // Clustered blocks and pads keep the -1 set in analyse(), so they sort behind every block that
    // got a value.
    if (clusters[b] == -1 && backward_criticality[s] > criticality[b])
      criticality[b] = backward_criticality[s];
  });
}

int LiteralTiming::analyse(const TimingDelays& delays, int num_clusters, int num_blocks_clustered,
                           std::span<const int> cluster_of_block) {
  for (int b = 0; b < netlist_.num_blocks(); ++b) {
    arrival_time[b] = 0.0f;
    num_paths_from_sources[b] = 1;
    num_paths_to_sinks[b] = 1;
    criticality[b] = -1.0f;
  }
  const Forward forward = forward_walk(delays, cluster_of_block);
  // Returning here leaves the previous order, scan position and length_text as they were, though
  // the per-block values have already been reset.
  if (forward.overdiscovered)
    return -1;
  // The running sum is cut to an int after every addition, so the result depends on the order of
  // the sinks: arrivals 1.5 and 1.5 give 1, then 2, not 3.
  int sink_sum = 0;
  for (int s : sinks_)
    sink_sum = truncated(static_cast<double>(sink_sum) + arrival_time[s]);
  const int backward_paths = backward_walk(delays, cluster_of_block, forward.critical_delay);
  int num_smallest = 0;
  slacks_and_criticalities(forward, backward_paths, cluster_of_block, num_smallest);
  critindexarray = literal_heapsort(criticality);
  // A new order needs a new scan, or get_most_critical_unclustered_block() would skip its most
  // critical entries.
  indexofcrit_ = 0;
  const int cluster = num_clusters - 1;
  if (cluster != previous_cluster_) {
    length_text += "\n";
    previous_cluster_ = cluster;
  }
  length_text +=
      strprintf("%7d %7d  %7.2f %7d %8.5f %8.5f\n", cluster, num_blocks_clustered,
                static_cast<double>(forward.critical_delay), num_smallest,
                static_cast<double>(sink_sum) / static_cast<double>(sinks_.size()),
                static_cast<double>(forward.delay_sum) / static_cast<double>(forward.connections));
  return forward.critical_block;
}

// Resumes after the last block returned, so a block handed out or passed over is not offered again
// until the next analyse().
int LiteralTiming::get_most_critical_unclustered_block(std::span<const int> cluster_of_block) {
  for (size_t i = indexofcrit_; i < critindexarray.size(); ++i) {
    if (cluster_of_block[critindexarray[i]] == -1) {
      indexofcrit_ = static_cast<int>(i) + 1;
      return critindexarray[i];
    }
  }
  return -1;
}

// Walks from `end` towards a source, each time through the input with the highest forward
// criticality. Returns 1 when no block on the path is still unclustered (-1), otherwise 0. The
// walk is the same whether or not text is wanted.
int LiteralTiming::report_critical_path(const TimingDelays& delays, int end, int cluster_size,
                                        bool report, std::span<const int> clusters) {
  std::string text;
  if (report) {
    text += "Using the following values, the most critical path is determined\n";
    text += strprintf("block_delay=             %5.2f\n", static_cast<double>(delays.block_delay));
    text += strprintf("inter_cluster_net_delay= %5.2f\n",
                      static_cast<double>(delays.inter_cluster_net_delay));
    text += strprintf("intra_cluter_net_delay=  %5.2f\n\n",
                      static_cast<double>(delays.intra_cluster_net_delay));
    text += "Critical path is reported from output to input\n\n";
  }
  const size_t stride = static_cast<size_t>(lut_size_) + 1;
  int clusters_on_path = clusters[end] != -2 ? 1 : 0;
  int clusterable = 0, blocks = 0, external = 0, result = 1;
  std::vector<uint8_t> on_path(netlist_.num_blocks(), 0);
  for (int b = end, first_block = 1;; first_block = 0) {
    const Block& block = netlist_.blocks[b];
    on_path[b] = 1;
    if (report) {
      text += strprintf("Block #%5d \tName:%14s \tArrival Time=%7.2f \tCluster=%5d\n", b,
                        block.name.c_str(), static_cast<double>(arrival_time[b]), clusters[b]);
    }
    if (clusters[b] == -1)
      result = 0;
    ++blocks;
    if (clusters[b] != -2)
      ++clusterable;
    // The first block is exempt because the path may end at a flip-flop, which is also a source.
    if (!first_block && is_source[b])
      break;
    int first, last;
    timing_inputs(block, first, last);
    int net = OPEN;
    // Starting at 0 with a strict comparison passes over slots still at -1, and the first of
    // several equal inputs wins.
    float best = 0.0f;
    for (int k = first; k <= last; ++k) {
      const int x = block.nets[k];
      const int q = x == OPEN ? -1 : net_pin_number[b * stride + k];
      if (q >= 0 && forward_criticality[slot(x, q)] > best) {
        best = forward_criticality[slot(x, q)];
        net = x;
      }
    }
    if (net == OPEN)
      break;
    const int u = netlist_.driver(net);
    // A combinational loop back onto the path ends the walk; a source met again is its start.
    if (on_path[u] && !is_source[u])
      break;
    // Each unclustered block counts as a cluster of its own, and entering a pad (-2) counts only
    // as an external net. Going through -2, 3, 3, -2 gives one cluster and two external nets. A
    // cluster that is left and entered again counts twice.
    if (clusters[u] == -1) {
      ++clusters_on_path;
      ++external;
    } else if (clusters[u] != clusters[b]) {
      ++external;
      if (clusters[u] != -2)
        ++clusters_on_path;
    }
    if (report) {
      text += strprintf("Net   #%5d \tName:%14s \tCriticality =%9.5f\n", net,
                        netlist_.nets[net].name.c_str(), static_cast<double>(best));
    }
    b = u;
  }
  if (report) {
    text += strprintf("\n\n%d clusterable blocks packed into %d Clusters of size %d\n", clusterable,
                      clusters_on_path, cluster_size);
    text += strprintf("Total Number of Blocks on Crit Path= %d\n", blocks);
    text += strprintf("Number of external nets on Crit Path=%d\n", external);
    text += "\n\n";
  }
  path_text += text;
  return result;
}

} // namespace ploxen::test

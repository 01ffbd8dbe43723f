/*
 * Measures a net by the costliest of the cheapest routes that lead, without that net, from its
 * first logic block to its later ones. Membership tables are built once for the whole netlist;
 * each measured net is then hidden in turn, one search runs per destination, and the net is shown
 * again. The result is two texts: a line per measured net, and an entry for each new maximum found
 * in exactly step_limit steps.
 */
#include "metrics/literal_metrics.h"

#include <algorithm>
#include <vector>

#include "support/console.h"

namespace ploxen::test {
namespace {

constexpr float kFar = 4294967296.0f;

bool measured(const Net& net) {
  return net.num_pins >= 2 && net.name != "clk" && net.name != "pclk";
}

struct Tables {
  std::vector<std::vector<int>> block_list;  // per net, distinct blocks in pin order
  std::vector<std::vector<int>> sorted_list; // the same, sorted, for the membership test
  std::vector<std::vector<int>> net_list;    // per block, measured nets in net order
  std::vector<char> hidden;
};

// Nets are visited in ascending order, so each net_list is ascending too, which decides the nets
// that fall inside the cut in search(). Unmeasured nets keep empty lists and link nothing.
Tables build_tables(const Netlist& netlist) {
  Tables t;
  t.block_list.resize(netlist.num_nets());
  t.net_list.resize(netlist.num_blocks());
  t.hidden.assign(netlist.num_nets(), 0);
  for (int n = 0; n < netlist.num_nets(); ++n) {
    if (!measured(netlist.nets[n]))
      continue;
    for (int b : netlist.pins(n)) {
      auto& list = t.block_list[n];
      if (std::find(list.begin(), list.end(), b) == list.end())
        list.push_back(b);
    }
    for (int b : t.block_list[n])
      t.net_list[b].push_back(n);
  }
  t.sorted_list = t.block_list;
  for (auto& list : t.sorted_list)
    std::sort(list.begin(), list.end());
  return t;
}

bool holds(const Tables& t, int net, int block) {
  if (t.hidden[net])
    return false;
  return std::binary_search(t.sorted_list[net].begin(), t.sorted_list[net].end(), block);
}

struct Found {
  float distance;
  int steps;
};

// Settles one block per step, nearest first, and relaxes only from the block settled last.
// Crossing a net costs half its pins, so a 2-pin net and then a 4-pin net cost 1 + 2 = 3.
Found search(const Netlist& netlist, const Tables& t, int lut_size, int step_limit, int source,
             int destination) {
  int num_blocks = netlist.num_blocks();
  std::vector<float> dist(num_blocks, kFar);
  std::vector<char> settled(num_blocks, 0);
  dist[source] = 0;
  settled[source] = 1;
  int u = source;
  int steps = 0;
  while (true) {
    ++steps;
    int candidate = -1;
    const auto& nets = t.net_list[u];
    // A hidden net still takes up one of these places, because holds() rejects it only after the
    // cut.
    size_t usable = std::min(nets.size(), static_cast<size_t>(lut_size + 1));
    for (int v = 0; v < num_blocks; ++v) {
      if (settled[v])
        continue;
      double w = 4294967296.0;
      for (size_t i = 0; i < usable; ++i) {
        if (holds(t, nets[i], v))
          w = std::min(w, netlist.nets[nets[i]].num_pins * 0.5);
      }
      if (w + dist[u] < dist[v])
        dist[v] = static_cast<float>(w + dist[u]);
      // The strict comparison leaves ties to the lowest block number, and the kFar test keeps
      // unreached blocks from being settled.
      if (dist[v] < kFar && (candidate < 0 || dist[v] < dist[candidate]))
        candidate = v;
    }
    // Distance 0 stands for unreached: the caller keeps only distances above a maximum that starts
    // at 0.
    if (candidate < 0)
      return {0.0f, steps};
    settled[candidate] = 1;
    // Tested before the limit, so a destination settled in the last allowed step still counts.
    if (candidate == destination)
      return {dist[candidate], steps};
    if (steps == step_limit)
      return {0.0f, steps};
    u = candidate;
  }
}

bool on_pad(const Netlist& netlist, int net) {
  for (int b : netlist.pins(net)) {
    if (is_pad(netlist.blocks[b].type))
      return true;
  }
  return false;
}

} // namespace

MetricFiles literal_net_metrics(const Netlist& netlist, int lut_size, int step_limit) {
  Tables t = build_tables(netlist);
  MetricFiles files;
  for (int n = 0; n < netlist.num_nets(); ++n) {
    const Net& net = netlist.nets[n];
    if (!measured(net))
      continue;
    t.hidden[n] = 1;
    float maximum = 0;
    const auto& blocks = t.block_list[n];
    // With only pads on the net this is end(), the loop below does not run, and the net is written
    // with 0.
    auto source = std::find_if(blocks.begin(), blocks.end(),
                               [&](int b) { return !is_pad(netlist.blocks[b].type); });
    for (auto d = source == blocks.end() ? blocks.end() : source + 1; d != blocks.end(); ++d) {
      if (is_pad(netlist.blocks[*d].type))
        continue;
      Found found = search(netlist, t, lut_size, step_limit, *source, *d);
      if (found.distance > maximum) {
        if (found.steps == step_limit) {
          files.limit_hits += strprintf(
              "%s\t%d\t%f\t%d\t%s\n\n", net.name.c_str(), net.num_pins, found.distance, found.steps,
              on_pad(netlist, n) ? "Pad Connected Net" : "Non Pad Connected Net");
        }
        maximum = found.distance;
      }
    }
    files.distances += strprintf("%s\t%f\n", net.name.c_str(), maximum);
    // The tables are shared by all nets, so this one must link again before the next net is
    // searched.
    t.hidden[n] = 0;
  }
  return files;
}

} // namespace ploxen::test

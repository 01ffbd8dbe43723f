// A clustering state on a small netlist, for driving the clustering steps one by one.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cluster/add_to_cluster.h"
#include "cluster/cluster_run.h"
#include "cluster/indexed_search.h"
#include "driver/options.h"
#include "literal_search.h"
#include "support/netlist_builder.h"

namespace ploxen::test {

// Bundles everything a clustering step needs, with either search behind the common CandidateSearch
// interface. A test builds a harness from a netlist and options, then calls open_cluster(), add()
// and close_cluster() in that order for each cluster. The steps share one state, one run and one
// set of counters, which the limit queries read.
enum class SearchKind { indexed, literal };

inline Options plain_options(int lut_size, int cluster_size) {
  Options options;
  options.lut_size = lut_size;
  options.arch.cluster_size = cluster_size;
  // Room for every input of a full cluster: with 4-input LUTs and 2 blocks the limit is 8, so it
  // does not bind even when no net is shared.
  options.arch.inputs_per_cluster = lut_size * cluster_size;
  options.arch.clocks_per_cluster = 1;
  options.cluster.timing_driven = false;
  options.cluster.power_driven = false;
  options.cluster.alpha = 0.75f;
  options.cluster.beta = 0.0f;
  options.cluster.seed = SeedRule::most_inputs;
  return options;
}

// Members are initialised in declaration order, and later ones use earlier ones: the search needs
// netlist and is_clock, the state needs the search, and the run needs the state. Keep that order
// when adding fields.
class ClusterHarness {
public:
  ClusterHarness(Netlist netlist_in, const Options& options_in,
                 SearchKind kind = SearchKind::indexed)
      : netlist(std::move(netlist_in)), options(options_in),
        is_clock(clock_nets(netlist, options.lut_size)), console{out, err},
        search(make_search(kind)),
        state(netlist, is_clock, options.arch, options.cluster, *search, console),
        run{netlist, options.arch, options.cluster, is_clock, console, state, *search, nullptr} {}

  int block(const std::string& name) const { return block_named(netlist, name); }
  int net(const std::string& name) const { return net_named(netlist, name); }

  // The clustering's own steps for opening, filling and closing a cluster.
  void open_cluster() {
    // The qualifier is required, since the member function of the same name hides the free one.
    ploxen::open_cluster(run, counters);
    ++cluster_index;
  }
  void add(const std::string& name) { add_block(block(name)); }
  void add_block(int b) { add_to_cluster(run, b, cluster_index, counters); }
  void close_cluster() { ploxen::close_cluster(run); }

  int inputs_left() const { return options.arch.inputs_per_cluster - counters.inputs_used; }
  int clocks_left() const { return options.arch.clocks_per_cluster - counters.clocks_used; }

  Netlist netlist;
  Options options;
  ClockNets is_clock;
  std::ostringstream out, err;
  Console console;
  std::unique_ptr<CandidateSearch> search;
  ClusterState state;
  ClusterRun run;
  ClusterCounters counters;
  // Starts at -1 so that the first open_cluster() makes it 0; adding a block before that would
  // pass -1 as the cluster.
  int cluster_index = -1;

private:
  std::unique_ptr<CandidateSearch> make_search(SearchKind kind) const {
    if (kind == SearchKind::indexed)
      return std::make_unique<IndexedCandidateSearch>(netlist, is_clock);
    return std::make_unique<LiteralCandidateSearch>(netlist, is_clock);
  }
};

} // namespace ploxen::test

// The indexed candidate searches against the literal ones: on random netlists and random option
// sets, the whole clustering run must come out the same, block for block and byte for byte.
//
// Most runs stop after the clustering stage and touch no file: they compare every answer the
// search gives, in order, besides each block's cluster, each net's clusters spanned and what the
// clustering prints. The same answers make the same clustering state at every step, so the timing
// analyses, their reports and the files written afterwards follow alike. Every 50th seed runs
// the whole sequence after the clock marking instead, files byte for byte. (Thousands of runs
// through the file system, or through the low-priority thread of the net metrics, take minutes
// on a loaded machine.)
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <sstream>

#include "cluster/clustering.h"
#include "cluster/indexed_search.h"
#include "driver/pipeline.h"
#include "literal_search.h"
#include "random_cluster_options.h"
#include "support/netlist_builder.h"
#include "support/random_netlist.h"
#include "support/test_support.h"
#include "timing/timing_reports.h"

namespace ploxen::test {
namespace {

struct RunOutcome {
  int status = 0;
  std::vector<int> answers;
  std::string out;
  std::vector<int> cluster_of_block;
  std::vector<int> clusters_spanned;
  std::map<std::string, std::string> files;
};

enum class Extent { clustering, whole_run };

// A search that answers as `Search` does and notes every answer. It hands every report of the
// state on; one it missed would leave the indexed search stale, and its answers would differ.
template <class Search> class AnswerLog final : public CandidateSearch {
public:
  template <class... Args> explicit AnswerLog(Args&&... args) : search_(args...) {}
  std::vector<int> answers;

  int high_fanout_threshold() const override { return search_.high_fanout_threshold(); }
  int get_highest_gain_block(const ClusterState& s, int inputs_left, int clocks_left) override {
    return note(search_.get_highest_gain_block(s, inputs_left, clocks_left));
  }
  int get_highest_hillgain_block(const ClusterState& s, int clocks_left) override {
    return note(search_.get_highest_hillgain_block(s, clocks_left));
  }
  int get_block_by_num_ext_inputs(const ClusterState& s, int ext_inputs, int clocks_left,
                                  bool keep_lists) override {
    return note(search_.get_block_by_num_ext_inputs(s, ext_inputs, clocks_left, keep_lists));
  }
  int get_highest_density_unclustered_block(const ClusterState& s, int inputs_left,
                                            int clocks_left) override {
    return note(search_.get_highest_density_unclustered_block(s, inputs_left, clocks_left));
  }

  void start(const ClusterState& s) override { search_.start(s); }
  void block_marked(const ClusterState& s, int block, int net) override {
    search_.block_marked(s, block, net);
  }
  void block_materialized(const ClusterState& s, int block, int net) override {
    search_.block_materialized(s, block, net);
  }
  void net_entered_lazily(const ClusterState& s) override { search_.net_entered_lazily(s); }
  void block_attracted_again(const ClusterState& s, int block, int net) override {
    search_.block_attracted_again(s, block, net);
  }
  void partials_changed(const ClusterState& s, int block) override {
    search_.partials_changed(s, block);
  }
  void all_partials_changed(const ClusterState& s) override { search_.all_partials_changed(s); }
  std::span<const int> gains_to_recompute(const ClusterState& s) override {
    return search_.gains_to_recompute(s);
  }
  void gains_recomputed(const ClusterState& s, std::span<const int> blocks) override {
    search_.gains_recomputed(s, blocks);
  }
  void block_clustered(const ClusterState& s, int block, bool tentative) override {
    search_.block_clustered(s, block, tentative);
  }
  void cluster_closed(const ClusterState& s) override { search_.cluster_closed(s); }
  void cluster_reset(const ClusterState& s) override { search_.cluster_reset(s); }
  void net_entered_first_cluster(const ClusterState& s, int net) override {
    search_.net_entered_first_cluster(s, net);
  }

private:
  int note(int answer) {
    answers.push_back(answer);
    return answer;
  }
  Search search_;
};

ClusterResult cluster_with(const Netlist& netlist, const Options& options,
                           const ClockNets& is_clock, CandidateSearch& search, Extent extent,
                           Console& console) {
  if (extent == Extent::whole_run)
    return cluster_and_write(netlist, options, is_clock, search, console);
  ClusterState state =
      start_clustering(netlist, options.arch, options.cluster, is_clock, search, console);
  // Held until opened, which they never are: no file.
  std::optional<TimingReports> reports;
  if (options.cluster.timing_driven)
    reports.emplace(console, "", TimingReports::Held{});
  return cluster_netlist(netlist, options.arch, options.cluster, options.delays, is_clock, state,
                         search, reports ? &*reports : nullptr, console);
}

template <class Search, class... SearchArgs>
RunOutcome run_with(const Netlist& netlist, const Options& options, const ClockNets& is_clock,
                    Extent extent, SearchArgs... search_args) {
  std::optional<ScratchDir> dir;
  if (extent == Extent::whole_run) {
    dir.emplace();
    std::filesystem::create_directory("outp");
  }
  std::ostringstream out, err;
  Console console{out, err};
  RunOutcome outcome;
  AnswerLog<Search> search(netlist, is_clock, search_args...);
  try {
    ClusterResult clustered = cluster_with(netlist, options, is_clock, search, extent, console);
    outcome.cluster_of_block = std::move(clustered.cluster_of_block);
    outcome.clusters_spanned = std::move(clustered.clusters_spanned);
  } catch (const RunError& error) {
    outcome.status = error.status();
  }
  outcome.answers = std::move(search.answers);
  outcome.out = out.str();
  if (!dir)
    return outcome;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir->path())) {
    if (!entry.is_regular_file())
      continue;
    outcome.files[std::filesystem::relative(entry.path(), dir->path()).string()] =
        read_file(entry.path());
  }
  return outcome;
}

std::string describe(const Options& o) {
  std::ostringstream s;
  s << "K=" << o.lut_size << " N=" << o.arch.cluster_size << " I=" << o.arch.inputs_per_cluster
    << " Q=" << o.arch.clocks_per_cluster << " global=" << o.arch.global_clocks
    << " hill=" << o.cluster.hill_climbing << " timing=" << o.cluster.timing_driven
    << " seed=" << static_cast<int>(o.cluster.seed) << " alpha=" << o.cluster.alpha
    << " beta=" << o.cluster.beta << " recompute=" << o.cluster.recompute_timing_after
    << " unrelated=" << o.cluster.allow_unrelated_clustering
    << " early=" << o.cluster.allow_early_exit << " connection=" << o.cluster.connection_driven
    << " power=" << o.cluster.power_driven;
  return s.str();
}

// `high_fanout_threshold`: nets with more unclustered sinks are entered lazily by the indexed
// form; low values make that happen on small netlists. `seed` chooses the extent of the runs.
void expect_same_run(const Netlist& netlist, const Options& options, const std::string& label,
                     unsigned seed, int high_fanout_threshold = 64) {
  ClockNets is_clock = clock_nets(netlist, options.lut_size);
  Extent extent = seed % 50 == 1 ? Extent::whole_run : Extent::clustering;
  RunOutcome literal = run_with<LiteralCandidateSearch>(netlist, options, is_clock, extent);
  RunOutcome indexed =
      run_with<IndexedCandidateSearch>(netlist, options, is_clock, extent, high_fanout_threshold);
  SCOPED_TRACE(label + " " + describe(options) +
               " threshold=" + std::to_string(high_fanout_threshold));
  // Every random netlist is valid input, so every run must get through its consistency check.
  EXPECT_EQ(literal.status, 0) << literal.out;
  EXPECT_EQ(literal.status, indexed.status);
  EXPECT_EQ(literal.answers, indexed.answers);
  EXPECT_EQ(literal.cluster_of_block, indexed.cluster_of_block);
  EXPECT_EQ(literal.clusters_spanned, indexed.clusters_spanned);
  EXPECT_EQ(literal.out, indexed.out);
  EXPECT_EQ(literal.files, indexed.files);
}

// Random shapes cover every LUT size, multi-clock netlists, wide nets and self-feeding LUTs;
// random options cover every mode, limits at both extremes and frequent timing updates.
TEST(ClusteringEquivalence, IndexedSearchesMatchLiteralOnRandomNetlists) {
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    std::mt19937 rng(seed);
    ClusterableShape shape = random_clusterable_shape(rng);
    Netlist netlist = random_clusterable_netlist(shape, rng);
    Options options = random_options(shape.lut_size, rng);
    expect_same_run(netlist, options, "seed " + std::to_string(seed), seed);
    if (HasFailure())
      break;
  }
}

// Larger netlists with a few very wide nets, so that whole clusters are chosen by full scans and
// the ranking structures are rebuilt mid-cluster.
TEST(ClusteringEquivalence, IndexedSearchesMatchLiteralWithWideNets) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(1000 + seed);
    ClusterableShape shape = random_clusterable_shape(rng);
    shape.num_logic = 150 + seed * 5;
    shape.wide_net_share = 0.4;
    Netlist netlist = random_clusterable_netlist(shape, rng);
    Options options = random_options(shape.lut_size, rng);
    expect_same_run(netlist, options, "wide seed " + std::to_string(seed), seed);
    if (HasFailure())
      break;
  }
}

// Seeds chosen by density where some nets carry no activity: scores tie between blocks, only
// some small nets change the scores they count in when they enter their first cluster, and
// climbs hold blocks whose scores change meanwhile.
TEST(ClusteringEquivalence, DensitySeedsMatchLiteralWithSilentNets) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(40000 + seed);
    ClusterableShape shape = random_clusterable_shape(rng);
    shape.with_densities = true;
    shape.silent_share = 0.2 + 0.2 * (seed % 4);
    shape.num_logic = 20 + seed % 100;
    Netlist netlist = random_clusterable_netlist(shape, rng);
    Options options = random_options(shape.lut_size, rng);
    options.cluster.seed = SeedRule::highest_density;
    if (seed % 2 == 0) {
      options.arch.inputs_per_cluster = shape.lut_size + seed % 3;
      options.cluster.hill_climbing = true;
      options.cluster.allow_unrelated_clustering = true;
    }
    expect_same_run(netlist, options, "density seed " + std::to_string(seed), seed);
    if (HasFailure())
      break;
  }
}

// Tight input limits and large clusters, so that most clusters end in a long hill climb that
// attracts more and more blocks as it goes.
TEST(ClusteringEquivalence, IndexedSearchesMatchLiteralWhileClimbing) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(5000 + seed);
    ClusterableShape shape = random_clusterable_shape(rng);
    shape.num_inputs = 1 + seed % 3;
    shape.num_outputs = 0;
    shape.num_logic = 10 + seed % 40;
    Netlist netlist = random_clusterable_netlist(shape, rng);
    Options options = random_options(shape.lut_size, rng);
    options.arch.cluster_size = 4 + seed % 8;
    options.arch.inputs_per_cluster = shape.lut_size + seed % 2;
    options.arch.clocks_per_cluster = 1 + seed % 2;
    options.cluster.hill_climbing = true;
    options.cluster.allow_unrelated_clustering = true;
    expect_same_run(netlist, options, "climb seed " + std::to_string(seed), seed);
    if (HasFailure())
      break;
  }
}

// High-fanout nets entered lazily: thresholds of 1 to 4 make most nets of a small netlist lazy,
// so that lazy nets overlap, replace one another, carry clocks (global clocks off), feed their
// own drivers, and meet every mode and the full-scan switch.
TEST(ClusteringEquivalence, LazyHighFanoutNetsMatchLiteral) {
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    std::mt19937 rng(20000 + seed);
    ClusterableShape shape = random_clusterable_shape(rng);
    if (seed % 3 == 0)
      shape.wide_net_share = 0.5;
    if (seed % 5 == 0)
      shape.self_feed_share = 0.3;
    Netlist netlist = random_clusterable_netlist(shape, rng);
    Options options = random_options(shape.lut_size, rng);
    if (seed % 4 == 0)
      options.arch.global_clocks = false;
    // Criticalities that change after every block write lazy sinks out between additions.
    if (seed % 7 == 0) {
      options.cluster.timing_driven = true;
      options.cluster.recompute_timing_after = 1;
    }
    expect_same_run(netlist, options, "lazy seed " + std::to_string(seed), seed, 1 + int(seed % 4));
    if (HasFailure())
      break;
  }
}

// A few nets reaching most blocks keep the scan over the whole block array on for many clusters
// while they are lazy, and long climbs rank lazy sinks by `hillgain`.
TEST(ClusteringEquivalence, LazyNetsMatchLiteralInFullScansAndClimbs) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(30000 + seed);
    ClusterableShape shape = random_clusterable_shape(rng);
    shape.num_logic = 60 + seed % 120;
    shape.wide_net_share = 0.6;
    shape.num_inputs = 1 + seed % 4;
    Netlist netlist = random_clusterable_netlist(shape, rng);
    Options options = random_options(shape.lut_size, rng);
    if (seed % 2 == 0) {
      options.arch.cluster_size = 4 + seed % 8;
      options.arch.inputs_per_cluster = shape.lut_size + seed % 3;
      options.cluster.hill_climbing = true;
      options.cluster.allow_unrelated_clustering = true;
    }
    if (seed % 3 == 0)
      options.arch.global_clocks = false;
    expect_same_run(netlist, options, "lazy wide seed " + std::to_string(seed), seed,
                    2 + int(seed % 3) * 4);
    if (HasFailure())
      break;
  }
}

} // namespace
} // namespace ploxen::test

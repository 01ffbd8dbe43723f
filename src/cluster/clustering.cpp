#include "cluster/clustering.h"

#include <memory>
#include <span>

#include "cluster/add_to_cluster.h"
#include "cluster/cluster_check.h"
#include "cluster/cluster_run.h"
#include "cluster/gains.h"
#include "cluster/hill_climbing.h"
#include "cluster/netlist_checks.h"
#include "support/progress.h"

namespace ploxen {

namespace {

// The greedy loop: one cluster after another, each opened with a seed, filled, possibly
// climbed, with the timing analysis kept roughly up to date along the way.
class Clusterer {
public:
  Clusterer(ClusterRun& run, const TimingDelays& delays, TimingReports* reports)
      : run_(run), arch_(run.arch), params_(run.params), state_(run.state), delays_(delays),
        reports_(reports), allow_unrelated_clustering_(params_.allow_unrelated_clustering) {}

  void cluster_all() {
    int seed = first_seed();
    while (seed != OPEN) {
      open_cluster(run_, counters_);
      int cluster_index = num_clusters_++;
      add_member(seed, cluster_index);
      // A seed is counted towards the next analysis but never followed by one.
      if (timing_updates_on())
        ++blocks_since_timing_analysis_;
      fill(cluster_index);
      close(cluster_index);
      seed = next_seed();
    }
    if (run_.timing != nullptr) {
      critical_path_end_ = analyse();
      walk_critical_path(true);
    }
  }

  int num_clusters() const { return num_clusters_; }

private:
  bool timing_updates_on() const { return run_.timing != nullptr && !critical_path_minimized_; }

  // A complete analysis, recorded in the critical-length report; returns the critical path's end.
  int analyse() {
    const AnalysisSummary summary =
        run_.timing->calculate_timing_information(delays_, state_.cluster_of_block());
    reports_->write_length_row(num_clusters_, num_blocks_clustered_, summary);
    return summary.critical_block;
  }

  // Walks the latest critical path, writing it to the report when asked; true when every block
  // on it is clustered.
  bool walk_critical_path(bool report) {
    const CriticalPath path =
        run_.timing->critical_path(critical_path_end_, state_.cluster_of_block());
    if (report)
      reports_->write_critical_path(run_.netlist, delays_, path, arch_.cluster_size);
    return path.fully_clustered;
  }

  int first_seed() {
    if (run_.timing != nullptr) {
      critical_path_end_ = analyse();
      walk_critical_path(true);
    }
    return next_seed();
  }

  // Seeds are chosen before the closed cluster's state is reset; with the full limits every
  // unclustered block fits, so only an exhausted netlist gives none.
  int next_seed() {
    if (run_.timing != nullptr && params_.seed == SeedRule::most_critical) {
      return run_.timing->get_most_critical_unclustered_block(state_.cluster_of_block());
    }
    if (params_.seed != SeedRule::highest_density) {
      return get_free_block_with_most_ext_inputs(run_.search, state_, arch_.inputs_per_cluster,
                                                 arch_.clocks_per_cluster);
    }
    return run_.search.get_highest_density_unclustered_block(state_, arch_.inputs_per_cluster,
                                                             arch_.clocks_per_cluster);
  }

  void add_member(int block, int cluster_index) {
    add_to_cluster(run_, block, cluster_index, counters_);
    ++num_blocks_clustered_;
    progress_.update(num_blocks_clustered_);
  }

  int next_block() {
    return get_lut_for_cluster(run_.search, state_,
                               arch_.inputs_per_cluster - counters_.inputs_used,
                               arch_.clocks_per_cluster - counters_.clocks_used, arch_.cluster_size,
                               counters_.blocks_in_cluster, allow_unrelated_clustering_);
  }

  void fill(int cluster_index) {
    for (int block = next_block(); block != OPEN; block = next_block()) {
      add_member(block, cluster_index);
      if (!timing_updates_on())
        continue;
      ++blocks_since_timing_analysis_;
      if (blocks_since_timing_analysis_ >= params_.recompute_timing_after) {
        update_timing_while_filling();
      }
    }
  }

  void update_timing_while_filling() {
    critical_path_end_ = analyse();
    recompute_length_gain_values(run_);
    const bool path_clustered = walk_critical_path(false);
    blocks_since_timing_analysis_ = 0;
    // Once the critical path lies in clusters, filling with unrelated blocks no longer costs
    // delay, and with early exit the analyses can stop.
    if (path_clustered) {
      allow_unrelated_clustering_ = true;
      if (params_.allow_early_exit)
        critical_path_minimized_ = true;
    }
  }

  void close(int cluster_index) {
    if (params_.hill_climbing && allow_unrelated_clustering_) {
      hill_count_ = hill_climbing(run_, hill_, arch_.inputs_per_cluster - counters_.inputs_used,
                                  arch_.clocks_per_cluster - counters_.clocks_used,
                                  counters_.blocks_in_cluster, cluster_index);
      num_blocks_clustered_ += hill_count_;
    }
    if (run_.timing != nullptr && hill_count_ > 0 && !critical_path_minimized_) {
      blocks_since_timing_analysis_ += hill_count_;
      if (blocks_since_timing_analysis_ >= params_.recompute_timing_after) {
        critical_path_end_ = analyse();
        blocks_since_timing_analysis_ = 0;
      }
    }
    close_cluster(run_);
  }

  ClusterRun& run_;
  const ArchitectureParams& arch_;
  const ClusterParams& params_;
  ClusterState& state_;
  const TimingDelays& delays_;
  TimingReports* reports_; // given when timing-driven
  bool allow_unrelated_clustering_;
  ClusterCounters counters_;
  HillClimbState hill_;
  int num_clusters_ = 0;
  int num_blocks_clustered_ = 0;
  int blocks_since_timing_analysis_ = 0;
  bool critical_path_minimized_ = false;
  int hill_count_ = 0; // blocks kept by the latest climb
  int critical_path_end_ = 0;
  Progress progress_{run_.console, "Clustering", run_.netlist.num_logic_blocks()};
};

// The cluster map of the finished clustering, checked against the limits.
ClusterResult checked_result(const Netlist& netlist, const ArchitectureParams& arch,
                             const ClockNets& is_clock, const ClusterState& state, int num_clusters,
                             Console& console) {
  ClusterResult result;
  result.clusters = build_cluster_map(netlist, state.cluster_of_block(), num_clusters,
                                      arch.cluster_size, console);
  result.statistics = check_clustering(netlist, result.clusters, arch, is_clock, console);
  std::span<const int> cluster_of_block = state.cluster_of_block();
  result.cluster_of_block.assign(cluster_of_block.begin(), cluster_of_block.end());
  result.clusters_spanned = state.clusters_spanned_by_every_net();
  return result;
}

} // namespace

ClusterState start_clustering(const Netlist& netlist, const ArchitectureParams& arch,
                              const ClusterParams& params, const ClockNets& is_clock,
                              CandidateSearch& search, Console& console) {
  check_clocks(netlist, is_clock, console);
  check_for_duplicate_inputs(netlist, console);
  return ClusterState(netlist, is_clock, arch, params, search, console);
}

ClusterResult cluster_netlist(const Netlist& netlist, const ArchitectureParams& arch,
                              const ClusterParams& params, const TimingDelays& delays,
                              const ClockNets& is_clock, ClusterState& state,
                              CandidateSearch& search, TimingReports* reports, Console& console) {
  std::unique_ptr<TimingAnalysis> timing;
  if (params.timing_driven)
    timing = make_timing_analysis(netlist, is_clock, console);
  ClusterRun run{netlist, arch, params, is_clock, console, state, search, timing.get()};
  Clusterer clusterer(run, delays, reports);
  clusterer.cluster_all();
  AnalysisCounts counts;
  if (timing)
    counts = timing->analysis_counts();
  // The analysis is gone before the clusters are checked: its memory is not needed there.
  timing.reset();
  ClusterResult result =
      checked_result(netlist, arch, is_clock, state, clusterer.num_clusters(), console);
  result.timing_counts = counts;
  return result;
}

ClusterResult cluster_netlist(const Netlist& netlist, const ArchitectureParams& arch,
                              const ClusterParams& params, const TimingDelays& delays,
                              const ClockNets& is_clock, ClusterState& state,
                              CandidateSearch& search, TimingAnalysis* timing,
                              TimingReports* reports, Console& console) {
  ClusterRun run{netlist, arch, params, is_clock, console, state, search, timing};
  Clusterer clusterer(run, delays, reports);
  clusterer.cluster_all();
  ClusterResult result =
      checked_result(netlist, arch, is_clock, state, clusterer.num_clusters(), console);
  if (timing != nullptr)
    result.timing_counts = timing->analysis_counts();
  return result;
}

} // namespace ploxen

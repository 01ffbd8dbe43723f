// The analysis that updates the previous one against a whole sweep of the same clustering, after
// every analysis of a clustering-like run on random netlists: clusters grown a few blocks at a
// time from a seed through its connections (some across an analysis), under delays that move the
// critical delay and delays that tie (so that it stays and the required times are updated too).
// Every value the analysis leaves (arrival and required times, path counts, pin arrivals, slacks,
// both criticalities of every pin and of every block, the report row's figures, the criticality
// order and the seeds) must be the sweep's bit for bit. The sweep is that of an analysis made
// afresh, whose first analysis always sweeps; the equivalence tests hold the sweeps against the
// literal analysis.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/random_netlist.h"
#include "support/test_support.h"
#include "timing/timing_analysis.h"

namespace ploxen::test {
namespace {

uint32_t bits(float value) {
  return std::bit_cast<uint32_t>(value);
}
uint64_t bits(double value) {
  return std::bit_cast<uint64_t>(value);
}

struct UpdateCase {
  const char* label;
  TimingDelays delays;
  int max_luts;
  int lut_size = 4;
  int sweep_threads = 1;
  bool damaged = false;    // pin lists that disagree with the blocks: no required-time updates
  bool delay_moves = true; // local connections are faster, so the critical delay moves
  // The forward pass sweeps and marks what it changed for the required-time update.
  bool forward_sweeps = false;
};

void PrintTo(const UpdateCase& test, std::ostream* os) {
  *os << test.label;
}

// Grows a cluster through the blocks its members' nets reach, as the clustering does, up to
// `size` blocks; a cluster without members starts from an unclustered logic block.
void grow_cluster(const Netlist& netlist, std::vector<int>& clusters, int cluster, int size,
                  std::mt19937& rng) {
  std::vector<int> unclustered, members;
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    if (clusters[b] == -1)
      unclustered.push_back(b);
    else if (clusters[b] == cluster)
      members.push_back(b);
  }
  if (unclustered.empty())
    return;
  if (members.empty()) {
    members.push_back(unclustered[rng() % unclustered.size()]);
    clusters[members[0]] = cluster;
  }
  for (size_t m = 0; m < members.size() && static_cast<int>(members.size()) < size; ++m) {
    for (const int net : netlist.blocks[members[m]].nets) {
      if (net == OPEN)
        continue;
      for (const int b : netlist.pins(net)) {
        if (b != OPEN && clusters[b] == -1 && static_cast<int>(members.size()) < size &&
            rng() % 3 != 0) {
          clusters[b] = cluster;
          members.push_back(b);
        }
      }
    }
  }
}

std::ostream& operator<<(std::ostream& os, const std::vector<int>& v) {
  for (int x : v)
    os << x << ' ';
  return os;
}

struct Differences {
  std::ostringstream first;
  bool any = false;
  template <class T> void check(const char* what, int i, int j, T got, T want) {
    if (got != want && !any) {
      first << what << " at " << i << "," << j << ": got " << got << " want " << want;
      any = true;
    }
  }
};

void compare_summaries(const AnalysisSummary& got, const AnalysisSummary& want, Differences& d) {
  d.check("critical block", 0, 0, got.critical_block, want.critical_block);
  d.check("critical delay", 0, 0, bits(got.critical_delay), bits(want.critical_delay));
  d.check("smallest slacks", 0, 0, got.num_smallest_slack, want.num_smallest_slack);
  d.check("sink average", 0, 0, bits(got.average_sink_arrival), bits(want.average_sink_arrival));
  d.check("connection average", 0, 0, bits(got.average_connection_delay),
          bits(want.average_connection_delay));
}

void compare_values(const Netlist& netlist, const TimingAnalysis& got, const TimingAnalysis& want,
                    Differences& d) {
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    d.check("arrival", b, 0, bits(got.arrival_time(b)), bits(want.arrival_time(b)));
    d.check("required", b, 0, bits(got.required_time(b)), bits(want.required_time(b)));
    d.check("paths from sources", b, 0, got.num_paths_from_sources(b),
            want.num_paths_from_sources(b));
    d.check("paths to sinks", b, 0, got.num_paths_to_sinks(b), want.num_paths_to_sinks(b));
    d.check("criticality", b, 0, bits(got.criticality(b)), bits(want.criticality(b)));
  }
  for (int n = 0; n < netlist.num_nets(); ++n) {
    for (int p = 0; p < netlist.nets[n].num_pins; ++p) {
      d.check("pin arrival", n, p, bits(got.pin_arrival_time(n, p)),
              bits(want.pin_arrival_time(n, p)));
      d.check("pin slack", n, p, bits(got.pin_slack(n, p)), bits(want.pin_slack(n, p)));
      d.check("forward criticality", n, p, bits(got.get_net_pin_forward_criticality(n, p)),
              bits(want.get_net_pin_forward_criticality(n, p)));
      d.check("backward criticality", n, p, bits(got.get_net_pin_backward_criticality(n, p)),
              bits(want.get_net_pin_backward_criticality(n, p)));
    }
  }
}

// One netlist through a run of analyses; returns the first difference, or "". The counts of the
// updating analysis are added to `counts`.
std::string run_round(const UpdateCase& test, std::mt19937& rng, AnalysisCounts& counts) {
  const NetlistBuilder builder = random_timing_netlist(rng, {test.lut_size, test.max_luts});
  Netlist netlist = builder.build();
  if (test.damaged)
    damage_pin_lists(netlist, rng);
  const ClockNets is_clock = builder.is_clock();
  std::ostringstream out, err;
  Console console{out, err};
  const std::unique_ptr<TimingAnalysis> updating = make_timing_analysis(netlist, is_clock, console);
  updating->set_sweep_threads(test.sweep_threads);
  updating->set_forward_updates(test.forward_sweeps ? TimingAnalysis::ForwardUpdates::never
                                                    : TimingAnalysis::ForwardUpdates::always);
  std::vector<int> clusters = unclustered_map(netlist);
  Differences d;
  constexpr int kAnalyses = 14;
  for (int a = 0, cluster = 0; a < kAnalyses && !d.any; ++a) {
    AnalysisSummary got;
    try {
      got = updating->calculate_timing_information(test.delays, clusters);
    } catch (const RunError&) {
      return ""; // a block met too often: no analysis at all
    }
    const std::unique_ptr<TimingAnalysis> sweeping =
        make_timing_analysis(netlist, is_clock, console);
    sweeping->set_sweep_threads(1);
    compare_summaries(got, sweeping->calculate_timing_information(test.delays, clusters), d);
    compare_values(netlist, *updating, *sweeping, d);
    if (rng() % 3 == 0) {
      const std::span<const int> got_order = updating->blocks_by_criticality();
      const std::span<const int> want_order = sweeping->blocks_by_criticality();
      d.check("criticality order", a, 0, std::vector<int>(got_order.begin(), got_order.end()),
              std::vector<int>(want_order.begin(), want_order.end()));
    }
    for (int seeds = static_cast<int>(rng() % 3); seeds > 0; --seeds) {
      d.check("seed", a, seeds, updating->get_most_critical_unclustered_block(clusters),
              sweeping->get_most_critical_unclustered_block(clusters));
    }
    // Between two analyses a few clusters are built, now and then none, and now and then the
    // latest one grows on, as a cluster does that an analysis interrupts while it fills: its
    // new members join blocks of an earlier analysis.
    if (cluster > 0 && rng() % 3 == 0)
      grow_cluster(netlist, clusters, cluster - 1, 4 + static_cast<int>(rng() % 8), rng);
    for (int grown = static_cast<int>(rng() % 3); grown > 0; --grown)
      grow_cluster(netlist, clusters, cluster++, 1 + static_cast<int>(rng() % 6), rng);
  }
  const AnalysisCounts& run = updating->analysis_counts();
  for (auto [into, from] :
       {std::pair{&counts.forward, &run.forward}, {&counts.backward, &run.backward}}) {
    into->sweeps += from->sweeps;
    into->updates += from->updates;
  }
  return d.first.str();
}

class UpdateAgainstSweep : public testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateAgainstSweep, EveryValueBitForBit) {
  const UpdateCase& test = GetParam();
  std::mt19937 rng(std::hash<std::string>{}(test.label) & 0xffff);
  AnalysisCounts counts;
  for (int round = 0; round < 60; ++round)
    ASSERT_EQ(run_round(test, rng, counts), "") << "round " << round;
  // The runs took the paths the case is about.
  if (test.forward_sweeps) {
    EXPECT_EQ(counts.forward.updates, 0);
  } else {
    EXPECT_GT(counts.forward.updates, 0);
  }
  if (!test.damaged) {
    EXPECT_GT(counts.backward.updates, 0) << "the critical delay never stayed";
  }
  if (test.delay_moves) {
    EXPECT_GT(counts.backward.sweeps, 60) << "the critical delay never moved";
  }
}

INSTANTIATE_TEST_SUITE_P(
    ClusteringRuns, UpdateAgainstSweep,
    testing::Values(
        UpdateCase{"plain delays", {0.1f, 1.0f, 0.1f}, 60},
        UpdateCase{"larger netlists on a team", {0.1f, 1.0f, 0.1f}, 400, 4, 3},
        UpdateCase{"wide luts", {2.7f, 13.1f, 0.9f}, 200, 6},
        // Local and general routing alike: kinds change, delays do not, ties everywhere.
        UpdateCase{"ties everywhere", {0.5f, 0.5f, 0.5f}, 200, 4, 1, false, false},
        // Differences just under the tolerance, and values where rounding exceeds it.
        UpdateCase{"just under the tolerance", {0.1f, 1.0f, 1.0f - 4e-7f}, 200},
        UpdateCase{"large values", {37.3f, 101.9f, 11.7f}, 200},
        UpdateCase{"pin lists that disagree", {0.1f, 1.0f, 0.1f}, 100, 4, 1, true},
        UpdateCase{"swept arrivals", {0.1f, 1.0f, 0.1f}, 200, 4, 1, false, true, true},
        UpdateCase{
            "swept arrivals on a team", {0.1f, 1.0f, 1.0f - 4e-7f}, 400, 4, 3, false, true, true}),
    [](const auto& info) { return case_name(info.param.label); });

} // namespace
} // namespace ploxen::test

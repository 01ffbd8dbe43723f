// The analysis against its literal form (literal_timing.h) on random netlists under changing
// clusterings: every per-block and per-pin value bit for bit after every analysis, the critical
// block, the seeds handed out between analyses, the critical-path results, and both report files.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <sstream>

#include "support/random_netlist.h"
#include "support/test_support.h"
#include "timing/delay_model.h"
#include "timing/literal_timing.h"
#include "timing/timing_analysis.h"
#include "timing/timing_reports.h"

namespace ploxen::test {
namespace {

uint32_t bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

// Delays that give plain values, ties everywhere, nothing at all, values large enough that
// single-precision rounding exceeds the tolerance, and differences just under the tolerance.
TimingDelays pick_delays(std::mt19937& rng) {
  switch (rng() % 7) {
  case 0:
    return {0.1f, 1.0f, 0.1f};
  case 1:
    return {0.0f, 0.0f, 0.0f};
  case 2:
    return {2.7f, 13.1f, 0.9f};
  case 3:
    return {0.5f, 0.5f, 0.5f};
  case 4:
    return {0.1f, 1.0f, 1.0f + 4e-7f};
  case 5:
    return {37.3f, 101.9f, 11.7f};
  default:
    return {static_cast<float>(rng() % 10) / 10.0f, static_cast<float>(rng() % 30) / 10.0f,
            static_cast<float>(rng() % 10) / 10.0f};
  }
}

// A model that tells all four kinds of connection apart, with delays of no simple ratio: a form of
// a pass that read a connection's kind wrongly, or folded it otherwise than delay_model.h does,
// would part from the literal analysis, which takes each connection's delay from the model.
double four_kinds_net_delay(const TimingDelays& delays, bool local, bool launches) {
  const double net = local ? delays.intra_cluster_net_delay : 0.7 * delays.inter_cluster_net_delay;
  return launches ? net + 0.3 : net;
}
const bool kFourKindsRegistered = register_delay_model({"four_kinds", &four_kinds_net_delay});

// Clusters some unclustered logic blocks, in groups; now and then frees a clustered one, which
// the clustering never does but the analysis must not assume.
void evolve_clusters(std::vector<int>& clusters, int& next_cluster, std::mt19937& rng) {
  const int n = static_cast<int>(clusters.size());
  const int joins = static_cast<int>(rng() % (n / 3 + 2));
  for (int j = 0; j < joins; ++j) {
    const int b = static_cast<int>(rng() % n);
    if (clusters[b] == -1)
      clusters[b] = next_cluster - static_cast<int>(rng() % 2);
    else if (clusters[b] >= 0 && rng() % 16 == 0)
      clusters[b] = -1;
  }
  ++next_cluster;
}

std::ostream& operator<<(std::ostream& os, const std::vector<int>& v) {
  for (int x : v)
    os << x << ' ';
  return os;
}

struct Mismatch {
  std::ostringstream where;
  bool any = false;
  template <class T> void check(const char* what, int i, int j, T got, T want) {
    if (got != want && !any) {
      where << what << " at " << i << "," << j << ": got " << got << " want " << want;
      any = true;
    }
  }
};

void compare_values(const TimingAnalysis& t, const LiteralTiming& want, const Netlist& netlist,
                    Mismatch& m) {
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    m.check("arrival", b, 0, bits(t.arrival_time(b)), bits(want.arrival_time[b]));
    m.check("required", b, 0, bits(t.required_time(b)), bits(want.required_time[b]));
    m.check("criticality", b, 0, bits(t.criticality(b)), bits(want.criticality[b]));
    m.check("paths from sources", b, 0, t.num_paths_from_sources(b),
            want.num_paths_from_sources[b]);
    m.check("paths to sinks", b, 0, t.num_paths_to_sinks(b), want.num_paths_to_sinks[b]);
  }
  for (int x = 0; x < netlist.num_nets(); ++x) {
    for (int p = 0; p < netlist.nets[x].num_pins; ++p) {
      const size_t s = want.slot(x, p);
      m.check("pin arrival", x, p, bits(t.pin_arrival_time(x, p)), bits(want.pin_arrival_time[s]));
      m.check("pin slack", x, p, bits(t.pin_slack(x, p)), bits(want.pin_slack[s]));
      m.check("forward criticality", x, p, bits(t.get_net_pin_forward_criticality(x, p)),
              bits(want.forward_criticality[s]));
      m.check("backward criticality", x, p, bits(t.get_net_pin_backward_criticality(x, p)),
              bits(want.backward_criticality[s]));
    }
  }
}

struct RoundPlan {
  TimingNetlistShape shape;
  bool damaged = false;
  int analyses = 6;
  int sweep_threads = 1;
  int narrow_level = 0; // levels of fewer blocks are folded by one member of the team
  std::string_view model = kClusterLocalityModel;
};

// One netlist through a series of analyses; returns a description of the first difference.
std::string run_round(std::mt19937& rng, const RoundPlan& plan) {
  NetlistBuilder builder = random_timing_netlist(rng, plan.shape);
  Netlist netlist = builder.build();
  if (plan.damaged)
    damage_pin_lists(netlist, rng);
  const ClockNets is_clock = builder.is_clock();
  const int k = plan.shape.lut_size;
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  TimingReports reports(console);
  const std::unique_ptr<TimingAnalysis> analysis = make_timing_analysis(netlist, is_clock, console);
  TimingAnalysis& timing = *analysis;
  timing.set_sweep_threads(plan.sweep_threads, plan.narrow_level);
  LiteralTiming want(netlist, k, is_clock);
  std::vector<int> clusters = unclustered_map(netlist);
  int next_cluster = 0;
  TimingDelays delays = pick_delays(rng);
  delays.model = plan.model;
  Mismatch m;
  for (int a = 0; a < plan.analyses && !m.any; ++a) {
    if (rng() % 4 == 0) {
      delays = pick_delays(rng);
      delays.model = plan.model;
    }
    const int cluster_size = 1 + static_cast<int>(rng() % 5);
    const int expected_end = want.analyse(delays, next_cluster, a * 3, clusters);
    if (expected_end < 0) {
      try {
        timing.calculate_timing_information(delays, clusters);
        return "the analysis went on where a block is met too often";
      } catch (const RunError& e) {
        m.check("status", a, 0, e.status(), 1);
      }
      break;
    }
    const AnalysisSummary summary = timing.calculate_timing_information(delays, clusters);
    reports.write_length_row(next_cluster, a * 3, summary);
    const int end = summary.critical_block;
    m.check("critical block", a, 0, end, expected_end);
    compare_values(timing, want, netlist, m);
    // The walk starts at the critical block, and now and then anywhere else.
    const bool report = rng() % 2 == 0;
    const int start = rng() % 4 ? end : static_cast<int>(rng() % netlist.num_blocks());
    const CriticalPath path = timing.critical_path(start, clusters);
    if (report)
      reports.write_critical_path(netlist, delays, path, cluster_size);
    m.check("path result", a, 0, path.fully_clustered ? 1 : 0,
            want.report_critical_path(delays, start, cluster_size, report, clusters));
    // Seeds are taken while the clustering moves on, until the next analysis.
    const int seeds = static_cast<int>(rng() % 6);
    for (int s = 0; s < seeds; ++s) {
      m.check("seed", a, s, timing.get_most_critical_unclustered_block(clusters),
              want.get_most_critical_unclustered_block(clusters));
      if (rng() % 2)
        evolve_clusters(clusters, next_cluster, rng);
    }
    if (rng() % 3 == 0) {
      const std::span<const int> order = timing.blocks_by_criticality();
      m.check("sorted order", a, 0, std::vector<int>(order.begin(), order.end()),
              want.critindexarray);
    }
    // The blocks' criticalities stay those of the analysis while the clustering moves on, read
    // before the order is settled or after.
    for (int b = 0; b < netlist.num_blocks(); ++b)
      m.check("criticality after seeds", b, a, bits(timing.criticality(b)),
              bits(want.criticality[b]));
    evolve_clusters(clusters, next_cluster, rng);
  }
  if (m.any)
    return m.where.str();
  reports.close();
  if (read_file(dir.path() / "ploxen_critical_length.echo") != want.length_text)
    return "critical-length report differs";
  if (read_file(dir.path() / "ploxen_critical_path.echo") != want.path_text)
    return "critical-path report differs";
  return "";
}

TEST(TimingEquivalence, SmallOddNetlists) {
  std::mt19937 rng(2718);
  for (int round = 0; round < 400; ++round) {
    RoundPlan plan;
    plan.damaged = round % 4 == 3;
    plan.sweep_threads = 1 + round % 3;
    plan.narrow_level = (round / 3) % 3 * 4;
    ASSERT_EQ(run_round(rng, plan), "") << "round " << round;
  }
}

// Larger netlists reach the part of the order settled by value, and deep heaps.
TEST(TimingEquivalence, LargerNetlistsAndWideLuts) {
  std::mt19937 rng(31415);
  for (int round = 0; round < 60; ++round) {
    RoundPlan plan;
    plan.shape = {round % 3 == 0 ? 6 : 4, 400};
    plan.damaged = round % 5 == 4;
    plan.analyses = 8;
    plan.sweep_threads = 1 + round % 4;
    // None, some or all of the levels swept by one member.
    plan.narrow_level = std::array{0, 12, 40, 1000}[(round / 4) % 4];
    ASSERT_EQ(run_round(rng, plan), "") << "round " << round;
  }
}

// Every form of the passes (the step-order sweep on one thread, the level sweeps on a team, the
// updates between analyses) follows a model registered from outside exactly as the literal
// analysis does.
TEST(TimingEquivalence, EveryFormFollowsTheDelayModel) {
  ASSERT_TRUE(kFourKindsRegistered);
  std::mt19937 rng(1618);
  for (int round = 0; round < 120; ++round) {
    RoundPlan plan;
    plan.model = "four_kinds";
    plan.shape = {4, round % 2 == 0 ? 60 : 400};
    plan.damaged = round % 6 == 5;
    plan.analyses = 8;
    plan.sweep_threads = 1 + round % 4;
    plan.narrow_level = std::array{0, 12, 1000}[(round / 4) % 3];
    ASSERT_EQ(run_round(rng, plan), "") << "round " << round;
  }
}

} // namespace
} // namespace ploxen::test

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <numeric>
#include <sstream>
#include <thread>

#include "metrics/detour_metrics.h"
#include "metrics/literal_metrics.h"
#include "metrics/net_metrics.h"
#include "support/netlist_builder.h"
#include "support/random_netlist.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

// Reports the first line that differs instead of both whole texts.
void expect_same_lines(const std::string& actual, const std::string& expected) {
  std::istringstream a(actual), e(expected);
  std::string line_a, line_e;
  for (int line = 1;; ++line) {
    bool more_a = static_cast<bool>(std::getline(a, line_a));
    bool more_e = static_cast<bool>(std::getline(e, line_e));
    if (!more_a && !more_e)
      return;
    if (more_a != more_e || line_a != line_e) {
      ADD_FAILURE() << "line " << line << ": got \"" << (more_a ? line_a : "<end>")
                    << "\", expected \"" << (more_e ? line_e : "<end>") << "\"";
      return;
    }
  }
}

MetricFiles product_metrics(const Netlist& netlist, int lut_size, int step_limit = kDetourStepLimit,
                            int workers = 0, DetourQueue queue = DetourQueue::automatic) {
  EXPECT_EQ(netlist.lut_size, lut_size); // the literal form is given K, the product reads it
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  {
    OutputFile distances("m.out", console);
    OutputFile search_limits("m.out1", console);
    write_net_metrics(netlist, step_limit, distances, search_limits, workers, {}, queue);
    distances.close();
    search_limits.close();
  }
  EXPECT_EQ(out.str(), "");
  return {read_file("m.out"), read_file("m.out1")};
}

// w drives m into u and v, u drives n into v: besides n, u and v share the 3-pin net m.
Netlist shared_three_pin_net() {
  NetlistBuilder b(4);
  b.input("i1");
  b.output("o");
  b.lut("m", {"i1"});
  b.lut("n", {"m"});
  b.lut("o", {"m", "n"});
  return b.build();
}

// u and v (linked by n) otherwise meet only through x: a 2-pin net e from x to u, and the 4-pin
// net g that y sends to x, v and an output.
Netlist two_hops() {
  NetlistBuilder b(4);
  b.input("i1");
  b.output("o");
  b.output("g");
  b.lut("g", {"i1"});
  b.lut("e", {"g"});
  b.lut("n", {"e"});
  b.lut("o", {"g", "n"});
  return b.build();
}

// The nets clk and pclk would be the only other links of i1's and i2's sinks; z has one pin,
// and "Clk" is an ordinary name.
Netlist clock_names() {
  NetlistBuilder b(4);
  b.input("i1");
  b.input("i2");
  b.output("o1");
  b.output("Clk");
  b.lut("clk", {"i1"});
  b.lut("o1", {"i1", "clk"});
  b.lut("pclk", {"i2"});
  b.lut("Clk", {"i2", "pclk"});
  b.lut("z", {});
  return b.build();
}

// With K = 2, x lies on a, m1, m2 and l (in net order), so l, which would link it to y1, is
// beyond the nets x links through; y1 (on m1, l, o1) may still use it.
Netlist surplus_nets() {
  NetlistBuilder b(2);
  for (const char* name : {"a", "m1", "m2", "l"})
    b.net(name);
  b.input("a");
  b.input("l");
  b.input("i2");
  b.output("o1");
  b.lut_and_latch("m1", {"m2", "l"}, "a");
  b.lut("o1", {"m1", "l"});
  b.lut("m2", {"i2"});
  return b.build();
}

TEST(NetMetrics, HandCheckedDistances) {
  struct Case {
    const char* what;
    Netlist netlist;
    int lut_size;
    std::string distances;
  } cases[] = {
      {"a shared 3-pin net costs 1.5; a net without a second logic block gets 0; m's blocks "
       "meet only through m",
       shared_three_pin_net(), 4, "i1\t0.000000\no\t0.000000\nm\t0.000000\nn\t1.500000\n"},
      {"a 2-pin net and a 4-pin net add up to 3; pads settle in index order on the way", two_hops(),
       4, "i1\t0.000000\no\t0.000000\ng\t0.000000\ne\t3.000000\nn\t3.000000\n"},
      {"clk and pclk are never measured and never link; one-pin nets are skipped", clock_names(), 4,
       "i1\t0.000000\ni2\t0.000000\no1\t0.000000\nClk\t0.000000\n"},
      {"a block links only through the first K+1 nets of its list; l's source is its first "
       "logic block, not its pad",
       surplus_nets(), 2,
       "a\t0.000000\nm1\t0.000000\nm2\t0.000000\nl\t1.000000\ni2\t0.000000\no1\t0.000000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MetricFiles files = product_metrics(c.netlist, c.lut_size);
    EXPECT_EQ(files.distances, c.distances);
    EXPECT_EQ(files.limit_hits, "");
  }
}

// A ring of LUTs r0 -> r1 -> ... -> r(size-1) -> r0: without its own net each ring net's two
// blocks are size-1 steps apart the long way round.
Netlist ring(int size, bool pad_on_first_net) {
  NetlistBuilder b(2);
  auto name = [size](int i) { return "r" + std::to_string((i + size) % size); };
  for (int i = 0; i < size; ++i)
    b.net(name(i));
  if (pad_on_first_net)
    b.output(name(0));
  for (int i = 0; i < size; ++i)
    b.lut(name(i), {name(i - 1)});
  return b.build();
}

TEST(NetMetrics, DestinationSettledInTheLastStepCountsAndIsReported) {
  std::string distances, hits;
  for (int i = 0; i < 1001; ++i) {
    std::string name = "r" + std::to_string(i);
    distances += name + "\t1000.000000\n";
    hits += name + "\t2\t1000.000000\t1000\tNon Pad Connected Net\n\n";
  }
  // On several workers each finds the entries of its own nets: they still come in net order.
  for (int workers : {1, 4}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    MetricFiles files = product_metrics(ring(1001, false), 2, kDetourStepLimit, workers);
    expect_same_lines(files.distances, distances);
    expect_same_lines(files.limit_hits, hits);
  }
}

TEST(NetMetrics, NetlistWithoutNetsWritesEmptyFiles) {
  NetlistBuilder b(4);
  MetricFiles files = product_metrics(b.build(), 4);
  EXPECT_EQ(files.distances, "");
  EXPECT_EQ(files.limit_hits, "");
}

TEST(NetMetrics, DestinationOneStepBeyondTheLimitIsUnreached) {
  MetricFiles files = product_metrics(ring(1002, false), 2);
  std::string distances;
  for (int i = 0; i < 1002; ++i)
    distances += "r" + std::to_string(i) + "\t0.000000\n";
  expect_same_lines(files.distances, distances);
  EXPECT_EQ(files.limit_hits, "");
}

TEST(NetMetrics, PadOnTheRingTakesAStepFromEverySearchThatCrossesItsNet) {
  // r0 also feeds an output pad (block 0): every search but r0's crosses r0 and settles the pad
  // before its destination, one step too late. The r0 search cannot reach the pad.
  MetricFiles files = product_metrics(ring(1001, true), 2);
  std::string distances = "r0\t1000.000000\n";
  for (int i = 1; i < 1001; ++i)
    distances += "r" + std::to_string(i) + "\t0.000000\n";
  expect_same_lines(files.distances, distances);
  EXPECT_EQ(files.limit_hits, "r0\t3\t1000.000000\t1000\tPad Connected Net\n\n");
}

TEST(NetMetrics, StepLimitDecidesWhatIsReached) {
  NetlistBuilder b(4);
  b.input("i1");
  b.output("p");
  b.lut("m", {"i1"});     // w
  b.lut("n", {"m"});      // u
  b.lut("o", {"m", "n"}); // v
  b.lut("p", {"n", "o"}); // t
  Netlist netlist = b.build();
  // n = [u, v, t]; without n, u settles w (1.5), v (1.5), pad i1 (2.5), t (2.5) in steps 1-4.
  // o = [v, t]; without o, v settles w, u, t (all 1.5) in steps 1-3.
  struct Case {
    int limit;
    std::string distances, hits;
  } cases[] = {
      {4, "i1\t0.000000\np\t0.000000\nm\t0.000000\nn\t2.500000\no\t1.500000\n",
       "n\t3\t2.500000\t4\tNon Pad Connected Net\n\n"},
      {3, "i1\t0.000000\np\t0.000000\nm\t0.000000\nn\t1.500000\no\t1.500000\n",
       "o\t2\t1.500000\t3\tNon Pad Connected Net\n\n"},
      {2, "i1\t0.000000\np\t0.000000\nm\t0.000000\nn\t1.500000\no\t0.000000\n",
       "n\t3\t1.500000\t2\tNon Pad Connected Net\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    MetricFiles files = product_metrics(netlist, 4, c.limit);
    EXPECT_EQ(files.distances, c.distances);
    EXPECT_EQ(files.limit_hits, c.hits);
  }
}

TEST(NetMetrics, FileBaseKeepsThePathBelowOutpAndCutsTheLastNameAtItsFirstDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"alu4.blif", "alu4"},
      {"examples/counter3.blif", "examples/counter3"},
      {"dir/sub/c.k4.blif", "dir/sub/c"}, // several dots: the first one cuts
      {"x", "x"},                         // no extension
      {"a_rather_long_circuit_name_beyond_fourteen.blif",
       "a_rather_long_circuit_name_beyond_fourteen"},
      {"/abs/path/x.blif", "abs/path/x"}, // absolute: stays under outp
      {"./x.blif", "x"},
      {"../y/x.blif", "y/x"},
      {"./../a/./b/../c.blif", "a/b/c"}, // "." and ".." dropped, not resolved
      {"a//b.blif", "a/b"},
      {"v1.2/c.blif", "v1.2/c"}, // only the last name is cut
      {".blif", ""},             // a name that starts with "." keeps the hidden outp/.out
      {"dir/.hidden.blif", "dir/"},
  };
  for (const auto& [name, base] : cases)
    EXPECT_EQ(metric_file_base(name), base) << name;
}

TEST(NetMetrics, SearchMatchesTheLiteralPerPairSearchOnRandomNetlists) {
  std::mt19937 rng(20240601);
  const int limits[] = {1, 2, 3, 5, 8, 13, kDetourStepLimit};
  int hit_files = 0;
  for (int round = 0; round < 400; ++round) {
    MetricNetlist r = random_metric_netlist(rng);
    int limit = limits[round % std::size(limits)];
    SCOPED_TRACE("round " + std::to_string(round) + ", limit " + std::to_string(limit));
    MetricFiles expected = literal_net_metrics(r.netlist, r.lut_size, limit);
    for (DetourQueue queue : {DetourQueue::automatic, DetourQueue::heap}) {
      SCOPED_TRACE(queue == DetourQueue::heap ? "one heap" : "buckets by distance");
      MetricFiles actual = product_metrics(r.netlist, r.lut_size, limit, 1 + round % 3, queue);
      ASSERT_EQ(actual.distances, expected.distances);
      ASSERT_EQ(actual.limit_hits, expected.limit_hits);
    }
    if (!expected.limit_hits.empty())
      ++hit_files;
  }
  EXPECT_GT(hit_files, 50); // the limit was really exercised
}

// A ring of LUTs, each fed by the one before, and two hubs driven from outside the ring that
// feed `far_pins` - 1 and `near_pins` - 1 random ring LUTs. A search around the ring meets the
// hubs at many distances; crossing the larger one costs more than the search's near buckets
// span, so its offer waits apart until the search comes near it, while the other's does not.
Netlist ring_with_hubs(std::mt19937& rng, int size, int far_pins, int near_pins) {
  NetlistBuilder b(4);
  auto name = [size](int i) { return "r" + std::to_string((i + size) % size); };
  for (int i = 0; i < size; ++i)
    b.net(name(i));
  b.input("i0");
  b.lut("far", {"i0"});
  b.lut("near", {"i0"});
  std::vector<std::vector<std::string>> inputs(size);
  for (int i = 0; i < size; ++i)
    inputs[i].push_back(name(i - 1));
  for (const auto& [hub, pins] : {std::pair{"far", far_pins}, std::pair{"near", near_pins}}) {
    std::vector<int> members(size);
    std::iota(members.begin(), members.end(), 0);
    std::shuffle(members.begin(), members.end(), rng);
    for (int m = 0; m < pins - 1; ++m)
      inputs[members[m]].push_back(hub);
  }
  for (int i = 0; i < size; ++i)
    b.lut(name(i), inputs[i]);
  return b.build();
}

TEST(NetMetrics, SearchMatchesTheLiteralSearchAcrossCostlyHubs) {
  std::mt19937 rng(77);
  struct Case {
    int far_pins, near_pins, limit;
  } cases[] = {
      {71, 60, kDetourStepLimit}, {71, 60, 150}, {140, 40, kDetourStepLimit}, {66, 30, 40}};
  for (const Case& c : cases) {
    Netlist netlist = ring_with_hubs(rng, 300, c.far_pins, c.near_pins);
    SCOPED_TRACE(std::to_string(c.far_pins) + " and " + std::to_string(c.near_pins) +
                 " pins, limit " + std::to_string(c.limit));
    MetricFiles expected = literal_net_metrics(netlist, 4, c.limit);
    for (DetourQueue queue : {DetourQueue::automatic, DetourQueue::heap}) {
      MetricFiles actual = product_metrics(netlist, 4, c.limit, 1, queue);
      expect_same_lines(actual.distances, expected.distances);
      expect_same_lines(actual.limit_hits, expected.limit_hits);
    }
  }
}

// Block d drives nd into s, s drives the net big into x1..x1000 and d. Without nd, d reaches s
// only across big, where all 1001 other blocks tie at 501 and settle in index order: s is
// settled in step `before_s` + 1.
Netlist fan(int before_s) {
  NetlistBuilder b(2);
  for (int k = 1; k <= 1000; ++k)
    b.output("o" + std::to_string(k));
  for (int k = 0; k <= 1000; ++k) {
    if (k == before_s)
      b.lut("big", {"nd"});
    if (k < 1000)
      b.lut("o" + std::to_string(k + 1), {"big"});
  }
  b.lut("nd", {"big"});
  return b.build();
}

TEST(NetMetrics, TiesAtTheStepLimitSettleInBlockOrder) {
  struct Case {
    int before_s;
    std::string nd_line, hits;
  } cases[] = {
      {999, "nd\t501.000000\n", "nd\t2\t501.000000\t1000\tNon Pad Connected Net\n\n"},
      {1000, "nd\t0.000000\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before_s);
    Netlist netlist = fan(c.before_s);
    std::string distances;
    for (int k = 1; k <= 1000; ++k)
      distances += "o" + std::to_string(k) + "\t0.000000\n";
    distances += "big\t1.000000\n" + c.nd_line;
    MetricFiles files = product_metrics(netlist, 2);
    expect_same_lines(files.distances, distances);
    EXPECT_EQ(files.limit_hits, c.hits);
    MetricFiles literal = literal_net_metrics(netlist, 2, kDetourStepLimit);
    EXPECT_EQ(files.distances, literal.distances);
    EXPECT_EQ(files.limit_hits, literal.limit_hits);
  }
}

// An allocation failure on any worker, the calling thread included, reaches the caller once every
// worker has stopped, as the program's main needs it to end the run with its message; it must
// neither end the process on the worker nor leave the others waiting.
TEST(NetMetrics, AllocationFailureOnAnyWorkerIsRethrownToTheCaller) {
  const Netlist netlist = fan(0);
  for (int failing : {0, 1, 3}) {
    SCOPED_TRACE("failing worker " + std::to_string(failing));
    ScratchDir dir;
    std::ostringstream out, err;
    Console console{out, err};
    OutputFile distances("m.out", console);
    OutputFile search_limits("m.out1", console);
    std::atomic<int> started{0};
    auto fail_one = [&](int worker) {
      started.fetch_add(1);
      if (worker == failing)
        throw std::bad_alloc();
    };
    EXPECT_THROW(
        write_net_metrics(netlist, kDetourStepLimit, distances, search_limits, 4, fail_one),
        std::bad_alloc);
    EXPECT_GE(started.load(), 1);
  }
}

// The thread that asks for the files takes nets beside the background workers while any are
// left; whenever it comes, before, during or after the searches, the files are the same.
TEST(NetMetrics, BackgroundSearchesJoinedByTheWriterGiveTheSameFiles) {
  std::mt19937 rng(5);
  const Netlist netlist = ring_with_hubs(rng, 40000, 900, 300); // several workers
  const MetricFiles expected = product_metrics(netlist, 4);
  for (int delay_ms : {0, 2, 20, 200}) {
    SCOPED_TRACE("written after " + std::to_string(delay_ms) + " ms");
    ScratchDir dir;
    std::ostringstream out, err;
    Console console{out, err};
    OutputFile distances("m.out", console);
    OutputFile search_limits("m.out1", console);
    {
      ThreadPool pool(8);
      NetMetricsInBackground metrics(netlist, pool);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      metrics.write(distances, search_limits);
    }
    distances.close();
    search_limits.close();
    expect_same_lines(read_file("m.out"), expected.distances);
    expect_same_lines(read_file("m.out1"), expected.limit_hits);
  }
}

} // namespace
} // namespace ploxen::test

// The critical-path report and the critical-length report, byte for byte.
#include <gtest/gtest.h>

#include "timing/timing_fixture.h"

namespace ploxen::test {
namespace {

std::string path_header(const char* block, const char* inter, const char* intra) {
  return std::string("Using the following values, the most critical path is determined\n") +
         "block_delay=             " + block + "\n" + "inter_cluster_net_delay= " + inter + "\n" +
         "intra_cluter_net_delay=  " + intra + "\n\n" +
         "Critical path is reported from output to input\n\n";
}

std::string path_summary(int clusterable, int clusters, int size, int blocks, int external) {
  return strprintf("\n\n%d clusterable blocks packed into %d Clusters of size %d\n", clusterable,
                   clusters, size) +
         strprintf("Total Number of Blocks on Crit Path= %d\n", blocks) +
         strprintf("Number of external nets on Crit Path=%d\n\n\n", external);
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(CriticalPathReport, PadLutPadPath) {
  TimingRun run(pad_lut_pad());
  const int end = run.analyse();
  EXPECT_EQ(run.report(end, false), 0); // writes nothing
  EXPECT_EQ(run.report(end, true, {}, 8), 0);
  EXPECT_EQ(run.close_and_read(kPathFile),
            path_header(" 0.10", " 1.00", " 0.10") +
                "Block #    1 \tName:         out:b \tArrival Time=   2.20 \tCluster=   -2\n"
                "Net   #    1 \tName:             b \tCriticality =  1.00755\n"
                "Block #    2 \tName:             b \tArrival Time=   1.10 \tCluster=   -1\n"
                "Net   #    0 \tName:             a \tCriticality =  1.01000\n"
                "Block #    0 \tName:             a \tArrival Time=   0.00 \tCluster=   -2\n" +
                path_summary(1, 1, 8, 3, 2));
}

// 0 a, 1 out:l2, 2 l1(a), 3 l2(l1): the path from the output pad back to the input pad.
TEST(CriticalPathReport, CountsClustersAndExternalNets) {
  struct Case {
    int cluster_l1, cluster_l2;
    int clusters, external, result;
  };
  const Case cases[] = {
      {-1, -1, 2, 3, 0}, // every unclustered block is a cluster of its own
      {0, 0, 1, 2, 1},   // the step inside the cluster counts nothing
      {0, 1, 2, 3, 1},
      {-1, 0, 2, 3, 0},
  };
  for (const Case& c : cases) {
    NetlistBuilder b;
    b.input("a");
    b.output("l2");
    b.lut("l1", {"a"});
    b.lut("l2", {"l1"});
    TimingRun run(b);
    run.cluster_of_block[2] = c.cluster_l1;
    run.cluster_of_block[3] = c.cluster_l2;
    EXPECT_EQ(run.analyse(), 1);
    EXPECT_EQ(run.report(1), c.result);
    EXPECT_TRUE(
        ends_with(run.close_and_read(kPathFile), path_summary(2, c.clusters, 1, 4, c.external)))
        << c.cluster_l1 << " " << c.cluster_l2;
  }
}

TEST(CriticalPathReport, PathBetweenFlipFlopsOfOneCluster) {
  // 0 clk, 1 latch q1(d=q2), 2 l(q1), 3 latch q2(d=l): q1 -> l -> q2 inside cluster 0.
  NetlistBuilder b;
  b.input("clk");
  b.latch("q1", "q2", "clk");
  b.lut("l", {"q1"});
  b.latch("q2", "l", "clk");
  TimingRun run(b);
  run.cluster_of_block = {-2, 0, 0, 0};
  const int end = run.analyse();
  EXPECT_EQ(end, 3); // the end flip-flop is walked through, the start one ends the walk
  EXPECT_EQ(run.report(end), 1);
  const std::string text = run.close_and_read(kPathFile);
  EXPECT_TRUE(ends_with(
      text, "Block #    1 \tName:            q1 \tArrival Time=   0.20 \tCluster=    0\n" +
                path_summary(3, 1, 1, 3, 0)));
}

TEST(CriticalPathReport, WalkStopsWhereALoopWouldCloseOnThePath) {
  // 0 a, 1 out:r, 2 out:q, 3 r(a), 4 p(q), 5 q(p); nets a 0, r 1, q 2, p 3. Walking back from
  // out:q leads into the loop; p's best input comes from q, already on the path.
  NetlistBuilder b;
  b.input("a");
  b.output("r");
  b.output("q");
  b.lut("r", {"a"});
  b.lut("p", {"q"});
  b.lut("q", {"p"});
  TimingRun run(b);
  run.analyse();
  EXPECT_EQ(run.report(2), 0);
  EXPECT_EQ(run.close_and_read(kPathFile),
            path_header(" 0.10", " 1.00", " 0.10") +
                "Block #    2 \tName:         out:q \tArrival Time=   0.00 \tCluster=   -2\n"
                "Net   #    2 \tName:             q \tCriticality =  0.00500\n"
                "Block #    5 \tName:             q \tArrival Time=   0.00 \tCluster=   -1\n"
                "Net   #    3 \tName:             p \tCriticality =  0.50500\n"
                "Block #    4 \tName:             p \tArrival Time=   0.00 \tCluster=   -1\n" +
                path_summary(2, 2, 1, 3, 2));
}

TEST(CriticalPathReport, FlipFlopFeedingItselfIsBothEndAndStart) {
  // 0 clk, 1 q = f(q) packed with its flip-flop; nets clk 0, q 1. Going round through the
  // flip-flop is no combinational loop: the walk reaches the flip-flop again as the path's source.
  NetlistBuilder b;
  b.input("clk");
  b.lut_and_latch("q", {"q"}, "clk");
  TimingRun run(b);
  const int end = run.analyse();
  EXPECT_EQ(end, 1);
  EXPECT_EQ(run.report(end), 0);
  // F = R = 1: the path-count term is 0.01, the distance term 0.0001.
  EXPECT_EQ(run.close_and_read(kPathFile),
            path_header(" 0.10", " 1.00", " 0.10") +
                "Block #    1 \tName:             q \tArrival Time=   1.10 \tCluster=   -1\n"
                "Net   #    1 \tName:             q \tCriticality =  1.01010\n"
                "Block #    1 \tName:             q \tArrival Time=   1.10 \tCluster=   -1\n" +
                path_summary(2, 2, 1, 2, 1));
}

TEST(CriticalPathReport, ZeroDelaysEndTheWalkAtTheFirstBlock) {
  TimingRun run(pad_lut_pad());
  const TimingDelays zero{0.0f, 0.0f, 0.0f};
  const int end = run.analyse(zero);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(run.report(end, true, zero), 1); // an input pad: no timing inputs
  EXPECT_EQ(run.report(2, true, zero), 0);   // every criticality is not a number
  const std::string header = path_header(" 0.00", " 0.00", " 0.00");
  EXPECT_EQ(run.close_and_read(kPathFile),
            header + "Block #    0 \tName:             a \tArrival Time=   0.00 \tCluster=   -2\n" +
                path_summary(0, 0, 1, 1, 0) + header +
                "Block #    2 \tName:             b \tArrival Time=   0.00 \tCluster=   -1\n" +
                path_summary(1, 1, 1, 1, 0));
}

TEST(CriticalLengthReport, HeaderAloneAfterConstruction) {
  TimingRun run(pad_lut_pad());
  EXPECT_EQ(run.close_and_read(kLengthFile), kLengthHeader);
  EXPECT_EQ(read_file(run.dir.path() / kPathFile), "");
}

TEST(CriticalLengthReport, RowsGroupedByClusterNumber) {
  TimingRun run(pad_lut_pad());
  run.analyse({}, 0, 0);
  run.cluster_of_block[2] = 0;
  run.analyse({}, 1, 1);
  run.analyse({}, 1, 1);
  run.analyse({}, 2, 1);
  run.analyse(TimingDelays{0.0f, 0.0f, 0.0f}, 2, 1);
  // T = 2.2, two zero-slack connections, sink sum 2 over 1 sink, S / c = 2.2 / 2; with zero
  // delays everything is 0.
  EXPECT_EQ(run.close_and_read(kLengthFile),
            std::string(kLengthHeader) + "     -1       0     2.20       2  2.00000  1.10000\n"
                                         "\n"
                                         "      0       1     2.20       2  2.00000  1.10000\n"
                                         "      0       1     2.20       2  2.00000  1.10000\n"
                                         "\n"
                                         "      1       1     2.20       2  2.00000  1.10000\n"
                                         "      1       1     0.00       2  0.00000  0.00000\n");
}

TEST(CriticalLengthReport, SinkSumIsTruncatedAtEveryStep) {
  // Three pad-LUT-pad paths of 0.8 + 0.8: each sink arrives at 1.6, so the integer sum is
  // 1 + 1 + 1 = 3 (neither 4.8 truncated once nor 2 + 2 + 2).
  NetlistBuilder b;
  for (const char* name : {"a", "b", "c"})
    b.input(name);
  for (const char* name : {"x", "y", "z"})
    b.output(name);
  b.lut("x", {"a"});
  b.lut("y", {"b"});
  b.lut("z", {"c"});
  TimingRun run(b);
  run.analyse(TimingDelays{0.3f, 0.5f, 0.1f});
  EXPECT_EQ(run.close_and_read(kLengthFile),
            std::string(kLengthHeader) + "     -1       0     1.60       6  1.00000  0.80000\n");
}

} // namespace
} // namespace ploxen::test

// A timing analysis over a built netlist, in its own scratch directory (the report files are
// written to the working directory).
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/netlist_builder.h"
#include "support/test_support.h"
#include "timing/timing_analysis.h"
#include "timing/timing_reports.h"

namespace ploxen::test {

struct TimingRun {
  explicit TimingRun(const NetlistBuilder& builder)
      : netlist(builder.build()), is_clock(builder.is_clock()),
        cluster_of_block(unclustered_map(netlist)),
        reports(std::make_unique<TimingReports>(console)),
        timing(make_timing_analysis(netlist, is_clock, console)) {}

  // An analysis and its row, as the clustering records them.
  int analyse(const TimingDelays& delays = {}, int num_clusters = 0, int num_blocks_clustered = 0) {
    const AnalysisSummary summary = timing->calculate_timing_information(delays, cluster_of_block);
    reports->write_length_row(num_clusters, num_blocks_clustered, summary);
    return summary.critical_block;
  }
  // The walk, written out when `print` is set; 1 when the path is fully clustered.
  int report(int end, bool print = true, const TimingDelays& delays = {}, int cluster_size = 1) {
    const CriticalPath path = timing->critical_path(end, cluster_of_block);
    if (print)
      reports->write_critical_path(netlist, delays, path, cluster_size);
    return path.fully_clustered ? 1 : 0;
  }
  // Closes both reports and returns one of them.
  std::string close_and_read(const std::string& file) {
    reports->close();
    return read_file(dir.path() / file);
  }
  float forward(const std::string& net, int position) const {
    return timing->get_net_pin_forward_criticality(netlist_net(net), position);
  }
  int netlist_net(const std::string& name) const {
    for (int n = 0; n < netlist.num_nets(); ++n) {
      if (netlist.nets[n].name == name)
        return n;
    }
    return -1;
  }

  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  Netlist netlist;
  ClockNets is_clock;
  std::vector<int> cluster_of_block;
  std::unique_ptr<TimingReports> reports;
  std::unique_ptr<TimingAnalysis> timing;
};

// The two small circuits several tests share.
// 0 a, 1 out:b, 2 LUT b(a); nets a 0, b 1.
inline NetlistBuilder pad_lut_pad() {
  NetlistBuilder b;
  b.input("a");
  b.output("b");
  b.lut("b", {"a"});
  return b;
}

// 0 a, 1 out:l3, 2 l1(a), 3 l2(l1), 4 l3(l2): criticality falls along the chain, l1 first.
inline NetlistBuilder chain3() {
  NetlistBuilder b;
  b.input("a");
  b.output("l3");
  b.lut("l1", {"a"});
  b.lut("l2", {"l1"});
  b.lut("l3", {"l2"});
  return b;
}

inline constexpr char kPathFile[] = "ploxen_critical_path.echo";
inline constexpr char kLengthFile[] = "ploxen_critical_length.echo";

inline const char* kLengthHeader = "            Num             Num      Avg      Avg\n"
                                   "Cluster  Blocks    Crit    Crit     Dist Pt to Pt\n"
                                   "    Num  Packed    Dist    Conn    Sinks     Dist\n"
                                   "------- ------- ------- ------- -------- --------\n";

} // namespace ploxen::test

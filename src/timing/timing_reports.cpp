#include "timing/timing_reports.h"

namespace ploxen {

TimingReports::TimingReports(Console& console, const std::string& prefix)
    : critical_path_(prefix + "ploxen_critical_path.echo", console),
      critical_length_(prefix + "ploxen_critical_length.echo", console) {
  const char* format = "%7s %7s %7s %7s %8s %8s\n";
  critical_length_.printf(format, "", "Num", "", "Num", "Avg", "Avg");
  critical_length_.printf(format, "Cluster", "Blocks", "Crit", "Crit", "Dist", "Pt to Pt");
  critical_length_.printf(format, "Num", "Packed", "Dist", "Conn", "Sinks", "Dist");
  critical_length_.printf(format, "-------", "-------", "-------", "-------", "--------",
                          "--------");
}

void TimingReports::write_length_row(int num_clusters, int num_blocks_clustered,
                                     const AnalysisSummary& summary) {
  const int cluster = num_clusters - 1;
  latest_delay_ = summary.critical_delay;
  if (cluster != previous_cluster_) {
    critical_length_.write("\n");
    previous_cluster_ = cluster;
  }
  critical_length_.printf("%7d %7d  %7.2f %7d %8.5f %8.5f\n", cluster, num_blocks_clustered,
                          static_cast<double>(summary.critical_delay), summary.num_smallest_slack,
                          summary.average_sink_arrival, summary.average_connection_delay);
}

void TimingReports::write_critical_path(const Netlist& netlist, const TimingDelays& delays,
                                        const CriticalPath& path, int cluster_size) {
  OutputFile& file = critical_path_;
  file.write("Using the following values, the most critical path is determined\n");
  file.printf("block_delay=             %5.2f\n", static_cast<double>(delays.block_delay));
  file.printf("inter_cluster_net_delay= %5.2f\n",
              static_cast<double>(delays.inter_cluster_net_delay));
  file.printf("intra_cluter_net_delay=  %5.2f\n\n",
              static_cast<double>(delays.intra_cluster_net_delay));
  file.write("Critical path is reported from output to input\n\n");
  for (const CriticalPath::Step& step : path.steps) {
    file.printf("Block #%5d \tName:%14s \tArrival Time=%7.2f \tCluster=%5d\n", step.block,
                netlist.blocks[step.block].name.c_str(), static_cast<double>(step.arrival_time),
                step.cluster);
    if (step.net_in != OPEN) {
      file.printf("Net   #%5d \tName:%14s \tCriticality =%9.5f\n", step.net_in,
                  netlist.nets[step.net_in].name.c_str(), static_cast<double>(step.criticality));
    }
  }
  file.printf("\n\n%d clusterable blocks packed into %d Clusters of size %d\n",
              path.clusterable_blocks, path.clusters, cluster_size);
  file.printf("Total Number of Blocks on Crit Path= %d\n", static_cast<int>(path.steps.size()));
  file.printf("Number of external nets on Crit Path=%d\n", path.external_nets);
  file.write("\n\n");
  reported_.push_back(
      {latest_delay_, static_cast<int>(path.steps.size()), path.clusters, path.external_nets});
}

void TimingReports::close() {
  critical_path_.close();
  critical_length_.close();
}

} // namespace ploxen

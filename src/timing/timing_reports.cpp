#include "timing/timing_reports.h"

namespace ploxen {

TimingReports::TimingReports(Console& console, const std::string& prefix)
    : console_(console), prefix_(prefix) {
  open();
  write_length_header();
}

TimingReports::TimingReports(Console& console, const std::string& prefix, Held)
    : console_(console), prefix_(prefix) {
  // With no file open yet, the header lines become the first entries of held_, so they still head
  // the length report once open() replays them.
  write_length_header();
}

void TimingReports::open() {
  critical_path_.emplace(prefix_ + "ploxen_critical_path.echo", console_,
                         OutputFile::Publish::whole);
  critical_length_.emplace(prefix_ + "ploxen_critical_length.echo", console_,
                           OutputFile::Publish::whole);
  std::vector<std::pair<Report, std::string>> held;
  held.swap(held_);
  for (const auto& [report, text] : held)
    write(report, text);
}

void TimingReports::write(Report report, std::string_view text) {
  std::optional<OutputFile>& file = report == path_report ? critical_path_ : critical_length_;
  if (file)
    file->write(text);
  else
    held_.emplace_back(report, text);
}

void TimingReports::write_length_header() {
  const char* format = "%7s %7s %7s %7s %8s %8s\n";
  write(length_report, strprintf(format, "", "Num", "", "Num", "Avg", "Avg"));
  write(length_report, strprintf(format, "Cluster", "Blocks", "Crit", "Crit", "Dist", "Pt to Pt"));
  write(length_report, strprintf(format, "Num", "Packed", "Dist", "Conn", "Sinks", "Dist"));
  write(length_report,
        strprintf(format, "-------", "-------", "-------", "-------", "--------", "--------"));
}

void TimingReports::write_length_row(int num_clusters, int num_blocks_clustered,
                                     const AnalysisSummary& summary) {
  // Clusters are numbered from zero: with num_clusters 1 the row shows cluster 0, which differs
  // from the initial -1, so a blank line separates the first group from the header.
  const int cluster = num_clusters - 1;
  latest_delay_ = summary.critical_delay;
  if (cluster != previous_cluster_) {
    write(length_report, "\n");
    previous_cluster_ = cluster;
  }
  write(length_report,
        strprintf("%7d %7d  %7.2f %7d %8.5f %8.5f\n", cluster, num_blocks_clustered,
                  static_cast<double>(summary.critical_delay), summary.num_smallest_slack,
                  summary.average_sink_arrival, summary.average_connection_delay));
}

void TimingReports::write_critical_path(const Netlist& netlist, const TimingDelays& delays,
                                        const CriticalPath& path, int cluster_size) {
  auto text = [this](const std::string& piece) { write(path_report, piece); };
  text("Using the following values, the most critical path is determined\n");
  text(strprintf("block_delay=             %5.2f\n", static_cast<double>(delays.block_delay)));
  text(strprintf("inter_cluster_net_delay= %5.2f\n",
                 static_cast<double>(delays.inter_cluster_net_delay)));
  text(strprintf("intra_cluter_net_delay=  %5.2f\n\n",
                 static_cast<double>(delays.intra_cluster_net_delay)));
  text("Critical path is reported from output to input\n\n");
  for (const CriticalPath::Step& step : path.steps) {
    text(strprintf("Block #%5d \tName:%14s \tArrival Time=%7.2f \tCluster=%5d\n", step.block,
                   netlist.blocks[step.block].name.c_str(), static_cast<double>(step.arrival_time),
                   step.cluster));
    // A step whose net_in is OPEN has no net to index, so it prints its block line alone.
    if (step.net_in != OPEN) {
      text(strprintf("Net   #%5d \tName:%14s \tCriticality =%9.5f\n", step.net_in,
                     netlist.nets[step.net_in].name.c_str(),
                     static_cast<double>(step.criticality)));
    }
  }
  text(strprintf("\n\n%d clusterable blocks packed into %d Clusters of size %d\n",
                 path.clusterable_blocks, path.clusters, cluster_size));
  text(strprintf("Total Number of Blocks on Crit Path= %d\n", static_cast<int>(path.steps.size())));
  text(strprintf("Number of external nets on Crit Path=%d\n", path.external_nets));
  text("\n\n");
  // The delay is the one from the latest write_length_row() call; without such a call it is still
  // 0.
  reported_.push_back(
      {latest_delay_, static_cast<int>(path.steps.size()), path.clusters, path.external_nets});
}

// Both files must have been opened by now, because the optionals are dereferenced directly.
void TimingReports::close() {
  critical_path_->close();
  critical_length_->close();
}

} // namespace ploxen

#include "timing/timing_reports.h"

namespace ploxen {

TimingReports::TimingReports(Console& console)
    : critical_path("ploxen_critical_path.echo", console),
      critical_length("ploxen_critical_length.echo", console) {
  const char* format = "%7s %7s %7s %7s %8s %8s\n";
  critical_length.printf(format, "", "Num", "", "Num", "Avg", "Avg");
  critical_length.printf(format, "Cluster", "Blocks", "Crit", "Crit", "Dist", "Pt to Pt");
  critical_length.printf(format, "Num", "Packed", "Dist", "Conn", "Sinks", "Dist");
  critical_length.printf(format, "-------", "-------", "-------", "-------", "--------",
                         "--------");
}

void TimingReports::close() {
  critical_path.close();
  critical_length.close();
}

} // namespace ploxen

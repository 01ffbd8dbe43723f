// Per-net detour metrics, written once per clustering run under "outp/".
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "netlist/netlist.h"
#include "support/file_io.h"
#include "support/thread_pool.h"

namespace ploxen {

// Where the metric files go below "outp/", without their suffix: the netlist file's path with
// its "." and ".." components and any leading "/" dropped, and its last component cut at its
// first "." (whole when it has none). "examples/counter3.blif" gives "examples/counter3",
// "/tmp/x.k4.blif" gives "tmp/x", "../y/x.blif" gives "y/x".
std::string metric_file_base(const std::string& netlist_path);

// Computes the detour distance of every qualifying net; writes the distance file `distances` and
// the search-limit file `search_limits`.
void write_net_metrics(const Netlist& netlist, OutputFile& distances, OutputFile& search_limits);

struct NetMetricsWork;

// The same, with the searches run on threads borrowed from `pool` from construction on, beside
// whatever the caller does next (with a budget of one thread, in the constructor); nothing is
// written before write(). The caller must not change the
// netlist's nets, pins or block types meanwhile. A failure of the searches (an allocation) is
// rethrown by write() before anything is written, as write_net_metrics would throw it.
class NetMetricsInBackground {
public:
  NetMetricsInBackground(const Netlist& netlist, ThreadPool& pool);
  // Stops the searches early when write() was never called.
  ~NetMetricsInBackground();
  NetMetricsInBackground(const NetMetricsInBackground&) = delete;
  NetMetricsInBackground& operator=(const NetMetricsInBackground&) = delete;

  // Searches the nets still left beside the threads, waits for them and writes both files.
  void write(OutputFile& distances, OutputFile& search_limits);

private:
  void wait();

  const Netlist& netlist_;
  std::unique_ptr<NetMetricsWork> work_;
};

} // namespace ploxen

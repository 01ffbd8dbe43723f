// Detour distances of all measured nets, with the step bound as a parameter.
#pragma once

#include <functional>

#include "netlist/netlist.h"
#include "support/file_io.h"

namespace ploxen {

constexpr int kDetourStepLimit = 1000;

// How a search orders its offers; the results are the same. Automatic takes buckets by
// distance wherever they are exact, which tests compare with the one heap.
enum class DetourQueue { automatic, heap };

// Called first on every worker (0 is the calling thread), before it sets up its search; the
// tests use it to make one worker fail as an allocation there would.
using WorkerStartHook = std::function<void(int worker)>;

// Writes one line per measured net to `distances` and the limit entries to `search_limits`. The
// nets are shared out among `workers` threads (0: as many as the netlist's size and the machine
// suggest); the files do not depend on it. An exception on any worker is rethrown here once all
// have stopped.
void write_net_metrics(const Netlist& netlist, int step_limit, OutputFile& distances,
                       OutputFile& search_limits, int workers = 0,
                       const WorkerStartHook& on_worker_start = {},
                       DetourQueue queue = DetourQueue::automatic);

} // namespace ploxen

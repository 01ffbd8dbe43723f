#include "metrics/net_metrics.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "metrics/detour_metrics.h"
#include "metrics/detour_search.h"
#include "metrics/metric_graph.h"
#include "support/processors.h"
#include "support/thread_team.h"

namespace ploxen {

std::string metric_file_base(const std::string& netlist_path) {
  // Only the names are joined, so runs on ./x.blif and ../y/x.blif write outp/x and outp/y/x, not
  // one hidden outp/.out that the second run overwrites, and an absolute path stays under outp.
  std::vector<std::string_view> parts;
  std::string_view rest = netlist_path;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (!part.empty() && part != "." && part != "..")
      parts.push_back(part);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  std::string base;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i + 1 < parts.size()) {
      base.append(parts[i]).push_back('/');
    } else {
      base.append(parts[i].substr(0, parts[i].find('.')));
    }
  }
  return base;
}

namespace {

// Keeps each block of the list only at its first place, and the source not at all.
void drop_repeated_blocks(int source, std::vector<int>& destinations) {
  std::vector<std::pair<int, int>> by_block; // (block, place)
  by_block.reserve(destinations.size());
  for (size_t i = 0; i < destinations.size(); ++i)
    by_block.push_back({destinations[i], static_cast<int>(i)});
  std::sort(by_block.begin(), by_block.end());
  std::vector<char> repeated(destinations.size(), 0);
  for (size_t i = 0; i < by_block.size(); ++i) {
    const int block = by_block[i].first;
    if (block == source || (i > 0 && block == by_block[i - 1].first))
      repeated[by_block[i].second] = 1;
  }
  size_t kept = 0;
  for (size_t i = 0; i < destinations.size(); ++i) {
    if (!repeated[i])
      destinations[kept++] = destinations[i];
  }
  destinations.resize(kept);
}

// The net's distinct logic blocks in pin order, each at its first pin: the first is the source,
// the others the destinations. A block on several pins shows as fewer distinct blocks than pins,
// so only such nets pay for removing the repeats.
bool split_logic_blocks(const Netlist& netlist, const MetricGraph& graph, int net, int& source,
                        std::vector<int>& destinations) {
  destinations.clear();
  source = OPEN;
  size_t pins_on_blocks = 0;
  for (int b : netlist.pins(net)) {
    if (b < 0)
      continue;
    ++pins_on_blocks;
    if (is_pad(netlist.blocks[b].type))
      continue;
    if (source == OPEN) {
      source = b;
    } else {
      destinations.push_back(b);
    }
  }
  if (pins_on_blocks != graph.sorted_blocks_of_slot(graph.slot_of(net)).size())
    drop_repeated_blocks(source, destinations);
  return source != OPEN;
}

// A destination settled in a search's last allowed step raised the net's detour to this
// distance. One step settles one block, so a net has at most one such entry; they are few.
struct LimitHit {
  int net;
  float distance;
  bool operator<(const LimitHit& other) const { return net < other.net; }
};

// What the searches found, kept from the searches' end until the files are written: a float per
// net, and the rare limit entries by net.
struct NetDetours {
  std::vector<float> detours;
  std::vector<LimitHit> limit_hits;
};

bool touches_pad(const Netlist& netlist, int net) {
  const std::span<const int> pins = netlist.pins(net);
  return std::any_of(pins.begin(), pins.end(),
                     [&](int b) { return b >= 0 && is_pad(netlist.blocks[b].type); });
}

// The net's detour; a limit entry, when there is one, is added to `limit_hits`.
float measure_net(const Netlist& netlist, const MetricGraph& graph, int net, int step_limit,
                  DetourSearch& search, std::vector<int>& destinations,
                  std::vector<LimitHit>& limit_hits) {
  float detour = 0.0f;
  int source;
  if (!split_logic_blocks(netlist, graph, net, source, destinations))
    return detour;
  if (destinations.empty())
    return detour;
  for (const DetourReach& reach : search.run(source, net, destinations)) {
    if (!(reach.distance > detour))
      continue;
    if (reach.step == step_limit)
      limit_hits.push_back({net, reach.distance});
    detour = reach.distance;
  }
  return detour;
}

void write_limit_hit(const Netlist& netlist, const LimitHit& hit, int step_limit,
                     OutputFile& search_limits) {
  const Net& n = netlist.nets[hit.net];
  const char* kind = touches_pad(netlist, hit.net) ? "Pad Connected Net" : "Non Pad Connected Net";
  search_limits.printf("%s\t%d\t%f\t%d\t%s\n\n", n.name.c_str(), n.num_pins, hit.distance,
                       step_limit, kind);
}

// Nets are measured independently of one another, so large netlists share the nets out among
// a few threads, at most `threads`; every net's result is the same whichever thread computes it.
int automatic_workers(int num_nets, int threads) {
  constexpr int kNetsPerWorker = 4096;
  constexpr int kMostWorkers = 8;
  return std::clamp(std::min(num_nets / kNetsPerWorker, threads), 1, kMostWorkers);
}

// The first exception thrown on any worker (an allocation failure above all): the others stop
// taking nets, and it is rethrown on the calling thread once all have ended, so that it ends the
// run as one on that thread would.
class WorkerFailure {
public:
  bool happened() const { return happened_.load(std::memory_order_acquire); }
  void record(std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!first_)
      first_ = failure;
    happened_.store(true, std::memory_order_release);
  }
  void rethrow_if_any() {
    if (happened())
      std::rethrow_exception(first_);
  }

private:
  std::atomic<bool> happened_{false};
  std::mutex mutex_;
  std::exception_ptr first_;
};

// What the threads searching the nets share: every net's result, the next chunk of nets to take
// and the first failure. Every net's result is the same whichever thread computes it.
struct SearchShare {
  const Netlist& netlist;
  const MetricGraph& graph;
  int step_limit;
  bool in_half_steps;
  const std::atomic<bool>* cancelled;
  NetDetours found{};
  std::mutex limit_hits_mutex{}; // guards found.limit_hits
  std::atomic<int> next_chunk{0};
  WorkerFailure failure{};
};

// Takes chunks of nets until none is left, a thread has failed or the searches are cancelled.
void search_chunks(SearchShare& share) {
  constexpr int kChunk = 256;
  try {
    DetourSearch search(share.graph, share.step_limit, share.in_half_steps);
    std::vector<int> destinations;
    std::vector<LimitHit> limit_hits;
    auto go_on = [&] {
      return !share.failure.happened() &&
             (share.cancelled == nullptr || !share.cancelled->load(std::memory_order_relaxed));
    };
    const int num_nets = share.netlist.num_nets();
    for (int first; go_on() && (first = share.next_chunk.fetch_add(kChunk)) < num_nets;) {
      for (int n = first; n < std::min(first + kChunk, num_nets); ++n) {
        if (!is_measured_net(share.netlist.nets[n]))
          continue;
        share.found.detours[n] = measure_net(share.netlist, share.graph, n, share.step_limit,
                                             search, destinations, limit_hits);
      }
    }
    std::lock_guard<std::mutex> lock(share.limit_hits_mutex);
    share.found.limit_hits.insert(share.found.limit_hits.end(), limit_hits.begin(),
                                  limit_hits.end());
  } catch (...) {
    share.failure.record(std::current_exception());
  }
}

} // namespace

// Lets a thread that comes while the searches run (the one waiting to write their results) take
// nets beside the workers, so that what is left goes on at its priority, not only at theirs.
class SearchDoor {
public:
  void open(SearchShare& share) {
    std::lock_guard<std::mutex> lock(mutex_);
    share_ = &share;
  }
  // Waits for every thread that came in; none comes in after. Closing twice does no harm.
  void close() {
    std::unique_lock<std::mutex> lock(mutex_);
    share_ = nullptr;
    left_.wait(lock, [&] { return inside_ == 0; });
  }
  // Searches nets until none is left; nothing when the searches are not running.
  void join() {
    SearchShare* share;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      share = share_;
      if (share == nullptr)
        return;
      ++inside_;
    }
    search_chunks(*share);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --inside_;
    }
    left_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable left_;
  SearchShare* share_ = nullptr;
  int inside_ = 0;
};

namespace {

// The workers are a team borrowed from `pool`, of this kind, the calling thread its member 0.
NetDetours measure_all_nets(const Netlist& netlist, const MetricGraph& graph, int step_limit,
                            ThreadPool& pool, ThreadPool::Kind kind, int workers,
                            const WorkerStartHook& on_worker_start,
                            DetourQueue queue = DetourQueue::automatic,
                            const std::atomic<bool>* cancelled = nullptr,
                            SearchDoor* door = nullptr) {
  const bool in_half_steps = queue == DetourQueue::automatic && half_steps_exact(graph, step_limit);
  SearchShare share{netlist, graph, step_limit, in_half_steps, cancelled};
  share.found.detours.resize(netlist.num_nets());
  auto work = [&](int worker) {
    if (on_worker_start) {
      try {
        on_worker_start(worker);
      } catch (...) {
        share.failure.record(std::current_exception());
        return;
      }
    }
    search_chunks(share);
  };
  // Closed before the results are handed on, and on the way out whatever happens.
  struct OpenDoor {
    SearchDoor* door;
    OpenDoor(SearchDoor* d, SearchShare& s) : door(d) {
      if (door != nullptr)
        door->open(s);
    }
    ~OpenDoor() { close(); }
    void close() {
      if (door != nullptr)
        door->close();
    }
  } open_door(door, share);
  // Fewer workers than hoped for when the pool has fewer to lend: those there are share all the
  // nets anyway.
  ThreadTeam team(pool, workers, kind);
  team.run(work);
  open_door.close();
  share.failure.rethrow_if_any();
  std::sort(share.found.limit_hits.begin(), share.found.limit_hits.end());
  return std::move(share.found);
}

void write_all_nets(const Netlist& netlist, int step_limit, const NetDetours& found,
                    OutputFile& distances, OutputFile& search_limits) {
  // Net by net, each net's limit entry before its line, as the searches find them.
  auto hit = found.limit_hits.begin();
  for (int n = 0; n < netlist.num_nets(); ++n) {
    if (!is_measured_net(netlist.nets[n]))
      continue;
    if (hit != found.limit_hits.end() && hit->net == n)
      write_limit_hit(netlist, *hit++, step_limit, search_limits);
    distances.printf("%s\t%f\n", netlist.nets[n].name.c_str(), found.detours[n]);
  }
}

} // namespace

void write_net_metrics(const Netlist& netlist, int step_limit, OutputFile& distances,
                       OutputFile& search_limits, int workers,
                       const WorkerStartHook& on_worker_start, DetourQueue queue) {
  NetDetours found;
  {
    MetricGraph graph(netlist);
    if (workers <= 0)
      workers = automatic_workers(netlist.num_nets(), available_processors());
    ThreadPool pool(workers);
    found = measure_all_nets(netlist, graph, step_limit, pool, ThreadPool::Kind::foreground,
                             workers, on_worker_start, queue);
  }
  write_all_nets(netlist, step_limit, found, distances, search_limits);
}

void write_net_metrics(const Netlist& netlist, OutputFile& distances, OutputFile& search_limits) {
  write_net_metrics(netlist, kDetourStepLimit, distances, search_limits);
}

// What the background searches share with the thread that writes their results. They run on a
// background worker borrowed from the run's pool and borrow their helpers from it too, taking at
// most the background share of the budget: the clustering's thread and its sweeps keep the rest,
// so the run never holds more threads than its budget. Background workers run at a slightly raised
// nice value, so the clustering, which the run waits for, goes first where they meet, while the
// searches still get a fair share on a busy machine (a thread that only ran when nothing else
// wanted to could leave the run waiting for it at the end). The searches finish long before the
// clustering on a machine with processors to spare; the thread that comes to write their results
// searches beside them, at its own priority.
struct NetMetricsWork {
  NetMetricsWork(const Netlist& searched, ThreadPool& threads) : netlist(searched), pool(threads) {}

  const Netlist& netlist;
  ThreadPool& pool;
  bool started = false;
  NetDetours found{};
  std::exception_ptr failure{};
  std::atomic<bool> cancelled{false};
  SearchDoor door{};
  std::mutex mutex{};
  std::condition_variable finished{};
  bool on_worker = false; // a worker of the pool runs the searches; set before it starts
  bool done = false;      // it has ended them; guarded by `mutex`

  void run(int workers, ThreadPool::Kind kind) {
    try {
      started = true;
      const MetricGraph graph(netlist);
      found = measure_all_nets(netlist, graph, kDetourStepLimit, pool, kind, workers, {},
                               DetourQueue::automatic, &cancelled, &door);
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

namespace {

// The searches take about as long as the clustering beside them on large netlists, and the run
// waits for whichever ends last, so they get most of the budget: all of it but the clustering's
// own thread and a third of the rest, which the sweeps keep for their teams.
int background_share(int budget) {
  return std::max(1, budget - 1 - (budget - 1) / 3);
}

// Runs on the borrowed worker; the work is not touched after it has been marked done.
void search_in_background(void* context, uint64_t workers, int) {
  NetMetricsWork& work = *static_cast<NetMetricsWork*>(context);
  work.run(static_cast<int>(workers), ThreadPool::Kind::background);
  std::lock_guard<std::mutex> lock(work.mutex);
  work.done = true;
  work.finished.notify_all();
}

} // namespace

NetMetricsInBackground::NetMetricsInBackground(const Netlist& netlist, ThreadPool& pool)
    : netlist_(netlist), work_(std::make_unique<NetMetricsWork>(netlist, pool)) {
  // With a budget of one thread the searches and the clustering would only take turns, each
  // pushing the other's data out of the cache: the searches run first, here.
  if (pool.budget() < 2) {
    work_->run(1, ThreadPool::Kind::foreground);
    return;
  }
  const int workers = automatic_workers(netlist.num_nets(), background_share(pool.budget()));
  std::lock_guard<std::mutex> lock(work_->mutex);
  // No thread to spare: the searches run in write() instead.
  work_->on_worker =
      pool.lend(1, {search_in_background, nullptr, work_.get(), static_cast<uint64_t>(workers)}, 0,
                ThreadPool::Kind::background) == 1;
}

NetMetricsInBackground::~NetMetricsInBackground() {
  work_->cancelled.store(true, std::memory_order_relaxed);
  wait();
}

void NetMetricsInBackground::wait() {
  std::unique_lock<std::mutex> lock(work_->mutex);
  if (work_->on_worker)
    work_->finished.wait(lock, [&] { return work_->done; });
}

void NetMetricsInBackground::write(OutputFile& distances, OutputFile& search_limits) {
  if (work_->on_worker) {
    work_->door.join();
    wait();
  } else if (!work_->started)
    work_->run(automatic_workers(netlist_.num_nets(), work_->pool.budget()),
               ThreadPool::Kind::foreground);
  if (work_->failure)
    std::rethrow_exception(work_->failure);
  write_all_nets(netlist_, kDetourStepLimit, work_->found, distances, search_limits);
}

} // namespace ploxen

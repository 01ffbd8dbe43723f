// The run's threads: one budget for every stage that shares its work among threads (the timing
// sweeps, the net-metric searches, the echo listings), so that stages running at the same time
// (the searches beside the clustering and its sweeps) never hold more threads between them than
// the budget, the run's own thread included. A stage borrows idle workers for one piece of work
// and they come back when it is done; workers are started when first borrowed and kept for the
// life of the pool, so a run starts each thread once and a small netlist starts none.
//
// Work that runs beside the run's own thread and is not what the run waits for (the net-metric
// searches beside the clustering) borrows background workers: they run at a nice value a little
// above the process's, so where threads meet on a busy machine the clustering goes first. A
// thread's nice value cannot be lowered again without privilege, so background workers are kept
// apart from the others; the budget counts the workers busy at once, of both kinds.
//
// What a thread reserves is bounded so that the address space a run needs grows by little more
// than a worker's stack per thread: every worker is started with a stack of kWorkerStackBytes,
// and bound_memory_reserved_per_thread() (called at program start) keeps malloc from giving each
// thread an arena of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ploxen {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLOXEN_SANITIZED_STACKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PLOXEN_SANITIZED_STACKS 1
#endif
#endif

// Nothing a worker runs recurses deeply; sanitized builds' frames are several times larger.
#ifdef PLOXEN_SANITIZED_STACKS
constexpr size_t kWorkerStackBytes = size_t{16} << 20;
#else
constexpr size_t kWorkerStackBytes = size_t{2} << 20;
#endif

// Keeps malloc to one arena for all threads: each further arena reserves 64 MB of address space,
// which under `ulimit -v` made the limit a run needs grow with its threads. The threads allocate
// little while they work, so they seldom meet in malloc.
void bound_memory_reserved_per_thread();

class ThreadPool {
public:
  // What a borrowed worker runs: `context` and `ticket` as the borrower passed them, `index` its
  // place among the workers of that loan. It must not throw.
  using Task = void (*)(void* context, uint64_t ticket, int index);
  // A loan: `work` runs on the worker; then the worker is idle again, and `returned` (if any)
  // runs on it, so a borrower that waits for `returned` finds the worker free for its next loan.
  struct Loan {
    Task work = nullptr;
    Task returned = nullptr;
    void* context = nullptr;
    uint64_t ticket = 0;
  };
  enum class Kind { foreground, background };

  // `budget` threads in all, the one that makes the pool included (at least 1).
  explicit ThreadPool(int budget);
  // Every loan must have ended (its tasks returned).
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int budget() const { return budget_; }

  // Runs the loan on `lent` idle workers, index first_index + i for i in [0, lent), and returns
  // `lent`: up to `wanted`, fewer when the others are busy, the budget is spent or the system
  // gives no more threads (0 then). Never throws; the borrower waits for its loans itself.
  int lend(int wanted, const Loan& loan, int first_index = 1, Kind kind = Kind::foreground);

private:
  struct Worker;
  static void* worker_main(void* worker);
  void serve(Worker& worker);
  Worker* start_worker(Kind kind);

  const int budget_;
  const int run_nice_; // of the thread that made the pool
  std::mutex mutex_;
  bool stopping_ = false;                        // guarded by mutex_
  std::vector<std::unique_ptr<Worker>> workers_; // guarded by mutex_
  std::vector<Worker*> idle_[2];                 // by kind; guarded by mutex_
  int busy_ = 0;                                 // workers lent and not yet idle; guarded
};

} // namespace ploxen

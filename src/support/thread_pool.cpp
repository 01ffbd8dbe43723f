#include "support/thread_pool.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace ploxen {

void bound_memory_reserved_per_thread() {
  mallopt(M_ARENA_MAX, 1);
}

// A worker sleeps on its own condition, so that a loan wakes only the workers it takes.
struct ThreadPool::Worker {
  ThreadPool* pool = nullptr;
  Kind kind = Kind::foreground;
  pthread_t thread{};
  std::condition_variable wake;
  Loan loan; // loan.work is null while idle; guarded by the pool's mutex
  int index = 0;
};

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (const std::unique_ptr<Worker>& worker : workers_)
      worker->wake.notify_one();
  }
  for (const std::unique_ptr<Worker>& worker : workers_)
    pthread_join(worker->thread, nullptr);
}

namespace {

// What getpriority says for this thread (0 where it cannot tell).
int nice_of_this_thread() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  return nice == -1 && errno != 0 ? 0 : nice;
}

// A background worker runs this much nicer than the thread that made the pool. The value is set,
// not added: a worker inherits the nice value of the thread that starts it, and the background
// searches start their helpers themselves. Where it cannot be set the worker runs as it is.
constexpr int kBackgroundNicer = 5;

void set_nice_of_this_thread(int nice) {
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), std::min(nice, 19));
}

size_t kind_index(ThreadPool::Kind kind) {
  return kind == ThreadPool::Kind::background ? 1 : 0;
}

} // namespace

ThreadPool::ThreadPool(int budget)
    : budget_(std::max(budget, 1)), run_nice_(nice_of_this_thread()) {}

void* ThreadPool::worker_main(void* worker) {
  Worker& self = *static_cast<Worker*>(worker);
  if (self.kind == Kind::background)
    set_nice_of_this_thread(self.pool->run_nice_ + kBackgroundNicer);
  self.pool->serve(self);
  return nullptr;
}

void ThreadPool::serve(Worker& worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    worker.wake.wait(lock, [&] { return worker.loan.work != nullptr || stopping_; });
    if (worker.loan.work == nullptr)
      return;
    const Loan loan = worker.loan;
    const int index = worker.index;
    lock.unlock();
    loan.work(loan.context, loan.ticket, index);
    lock.lock();
    worker.loan = Loan{};
    idle_[kind_index(worker.kind)].push_back(&worker);
    --busy_;
    if (loan.returned != nullptr) {
      lock.unlock();
      loan.returned(loan.context, loan.ticket, index);
      lock.lock();
    }
  }
}

// Called with mutex_ held. A worker the system or the memory cannot give is simply not there:
// the borrower shares its work among the threads it has.
ThreadPool::Worker* ThreadPool::start_worker(Kind kind) {
  try {
    workers_.reserve(workers_.size() + 1);
    idle_[kind_index(kind)].reserve(workers_.size() + 1);
    auto worker = std::make_unique<Worker>();
    worker->pool = this;
    worker->kind = kind;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
      return nullptr;
    pthread_attr_setstacksize(&attributes, kWorkerStackBytes);
    const int started = pthread_create(&worker->thread, &attributes, worker_main, worker.get());
    pthread_attr_destroy(&attributes);
    if (started != 0)
      return nullptr;
    workers_.push_back(std::move(worker));
    return workers_.back().get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Idle workers of the other kind do not count: only busy ones take processors.
int ThreadPool::lend(int wanted, const Loan& loan, int first_index, Kind kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Worker*>& idle = idle_[kind_index(kind)];
  int lent = 0;
  while (lent < wanted && !stopping_ && busy_ < budget_ - 1) {
    Worker* worker = nullptr;
    if (!idle.empty()) {
      worker = idle.back();
      idle.pop_back();
    } else {
      worker = start_worker(kind);
    }
    if (worker == nullptr)
      break;
    ++busy_;
    worker->loan = loan;
    worker->index = first_index + lent;
    worker->wake.notify_one();
    ++lent;
  }
  return lent;
}

} // namespace ploxen

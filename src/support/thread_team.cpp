#include "support/thread_team.h"

#include <algorithm>
#include <utility>

namespace ploxen {

namespace {

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

} // namespace

// Spins a while, since the others are usually a few microseconds behind; then lets other threads
// run between a few looks, as a member that is behind may be waiting for a processor; then sleeps
// until woken, so that a long wait (on a busy machine above all) takes no processor from the
// members still working or from anything else running. A wait with a deadline looks at the clock
// now and then while it spins, and sleeps no longer than the deadline.
template <class Condition>
bool ThreadTeam::wait_until(Condition&& done, Clock::time_point deadline) {
  constexpr int kSpins = 2048;
  constexpr int kSpinsBetweenLooksAtTheClock = 64;
  constexpr int kYields = 8;
  const bool bounded = deadline != Clock::time_point::max();
  for (int spin = 0; spin < kSpins; ++spin) {
    if (done())
      return true;
    if (bounded && spin % kSpinsBetweenLooksAtTheClock == 0 && Clock::now() >= deadline)
      return false;
    pause();
  }
  for (int look = 0; look < kYields; ++look) {
    if (done())
      return true;
    if (bounded && Clock::now() >= deadline)
      return false;
    std::this_thread::yield();
  }
  std::unique_lock<std::mutex> lock(sleep_mutex_);
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  // Either this look sees what the waker published, or the waker sees this sleeper.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  bool held = true;
  if (bounded)
    held = wake_.wait_until(lock, deadline, done);
  else
    wake_.wait(lock, done);
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
  return held;
}

bool ThreadTeam::wait_erased(const void* condition, bool (*holds)(const void*),
                             Clock::time_point deadline) {
  wait_until([&] { return holds(condition) || job_failed_.load(std::memory_order_acquire); },
             deadline);
  if (holds(condition))
    return true;
  if (job_failed_.load(std::memory_order_acquire))
    throw JobAbandoned{};
  return false;
}

// Called after publishing anything a member may wait for.
void ThreadTeam::wake_sleepers() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) == 0)
    return;
  std::lock_guard<std::mutex> lock(sleep_mutex_);
  wake_.notify_all();
}

ThreadTeam::ThreadTeam(ThreadPool& pool, int size, ThreadPool::Kind kind)
    : pool_(pool), kind_(kind), size_(std::max(size, 1)), joined_member_(size_) {}

ThreadTeam::ThreadTeam(int size)
    : own_pool_(std::make_unique<ThreadPool>(size)), pool_(*own_pool_), size_(std::max(size, 1)),
      joined_member_(size_) {}

// A worker lent for a job that has already ended (it came late to a run_with_any) still has to
// come back before the team may go.
ThreadTeam::~ThreadTeam() {
  std::unique_lock<std::mutex> lock(mutex_);
  returned_.wait(lock, [&] { return lent_ == 0; });
}

// The job's members are lent under the lock, so none of them starts before the job says how many
// they are.
void ThreadTeam::run_erased(void* job, Call call, bool any_members) {
  int lent = 0;
  if (size_ > 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = job;
    call_ = call;
    finished_.store(0, std::memory_order_relaxed);
    // A job that failed may have left members counted at a sync() that never completed.
    arrived_.store(0, std::memory_order_relaxed);
    job_failed_.store(false, std::memory_order_relaxed);
    any_members_ = any_members;
    open_ = true;
    joined_ = 0;
    ++generation_;
    lent = pool_.lend(size_ - 1, {&ThreadTeam::serve, &ThreadTeam::come_back, this, generation_}, 1,
                      kind_);
    lent_ += lent;
    members_ = lent + 1;
  }
  if (lent == 0) {
    call(job, 0);
    return;
  }
  call_member(0, job, call);
  // Every member lent comes back; of a job open to any, only those that joined are waited for
  // (a worker held up before joining comes back later, to an ended job).
  int expected = lent;
  if (any_members) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    expected = joined_;
  }
  wait_until([&] { return finished_.load(std::memory_order_acquire) == expected; });
  if (job_failed_.load(std::memory_order_acquire)) {
    std::exception_ptr failure;
    std::swap(failure, failure_);
    std::rethrow_exception(failure);
  }
}

// The first exception of a job is kept for run(); the ones sync() throws to end the job on the
// other members are not failures of their own.
void ThreadTeam::call_member(int member, void* job, Call call) {
  try {
    call(job, member);
  } catch (const JobAbandoned&) {
  } catch (...) {
    std::lock_guard<std::mutex> lock(failure_mutex_);
    if (!failure_)
      failure_ = std::current_exception();
    job_failed_.store(true, std::memory_order_release);
  }
  wake_sleepers();
}

bool ThreadTeam::join(uint64_t generation, int member, void*& job, Call& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (generation != generation_ || (any_members_ && !open_))
    return false;
  ++joined_;
  joined_member_[member] = 1;
  job = job_;
  call = call_;
  return true;
}

// A member lent for a job that has ended, or closed to latecomers, goes back without calling it.
void ThreadTeam::serve(void* context, uint64_t generation, int member) {
  ThreadTeam& team = *static_cast<ThreadTeam*>(context);
  void* job = nullptr;
  Call call = nullptr;
  if (team.join(generation, member, job, call))
    team.call_member(member, job, call);
}

// Counted only once the worker is back in the pool, so that the next job finds it there. The team
// is not touched after the worker has been counted back (under the lock, which the destructor
// takes).
void ThreadTeam::come_back(void* context, uint64_t generation, int member) {
  ThreadTeam& team = *static_cast<ThreadTeam*>(context);
  std::lock_guard<std::mutex> lock(team.mutex_);
  --team.lent_;
  if (generation == team.generation_ && team.joined_member_[member]) {
    team.joined_member_[member] = 0;
    team.finished_.fetch_add(1, std::memory_order_release);
  }
  team.wake_sleepers();
  team.returned_.notify_all();
}

// The last member to arrive opens the next round; the count is reset before it does, so a member
// that hurries on to the next sync() counts towards that one. A member whose call has thrown never
// arrives, so the others stop waiting as soon as it has failed.
void ThreadTeam::sync() {
  if (members_ == 1)
    return;
  if (job_failed_.load(std::memory_order_acquire))
    throw JobAbandoned{};
  const uint32_t round = round_.load(std::memory_order_acquire);
  if (arrived_.fetch_add(1, std::memory_order_acq_rel) == members_ - 1) {
    arrived_.store(0, std::memory_order_relaxed);
    round_.store(round + 1, std::memory_order_release);
    wake_sleepers();
    return;
  }
  wait_until([&] {
    return round_.load(std::memory_order_acquire) != round ||
           job_failed_.load(std::memory_order_acquire);
  });
  if (round_.load(std::memory_order_acquire) == round)
    throw JobAbandoned{};
}

} // namespace ploxen

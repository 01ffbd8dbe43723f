// A few threads that share the pieces of one job (the blocks of one level of a sweep, the nets of a
// search, the chunks of a listing), borrowed from the run's pool for each job and given back
// after it, so that a team holds no thread between its jobs and stages running at once share the
// pool's budget. A job runs on every member at once (the calling thread is member 0); within a
// job, sync() holds each member until all have reached it. A sweep waits at every level,
// thousands of times a second, so members spin briefly, then give up the processor, and sleep once
// a wait lasts.
//
// A job has as many members as the pool could lend at its start, up to the team's size: the work
// of one is shared among those there are (for_shares() splits by them).
//
// A job that throws on any member (an allocation failure above all) ends the job on every member:
// the others are let out of sync() at once, and run() rethrows the first exception on the calling
// thread after all members have stopped, so it ends the run as one on that thread would.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/thread_pool.h"

namespace ploxen {

class ThreadTeam {
public:
  // Borrows up to size - 1 of the pool's workers, of this kind, for each job.
  ThreadTeam(ThreadPool& pool, int size, ThreadPool::Kind kind = ThreadPool::Kind::foreground);
  // The same from a pool of its own of `size` threads, for a team used outside a run.
  explicit ThreadTeam(int size);
  // Waits until every worker lent to it has gone back to the pool.
  ~ThreadTeam();
  ThreadTeam(const ThreadTeam&) = delete;
  ThreadTeam& operator=(const ThreadTeam&) = delete;

  // The most members a job may have.
  int size() const { return size_; }
  // Only from within a job: how many members it has.
  int members() const { return members_; }

  // Calls job(member) on every member and returns when all calls have returned; rethrows the
  // first exception a call threw.
  template <class Job> void run(Job& job) {
    run_erased(
        &job, [](void* context, int member) { (*static_cast<Job*>(context))(member); }, false);
  }
  // The same for a job whose calls take their work as they go, so that any of them can finish
  // it: member 0 calls it, and so does every other member that comes for it before that call
  // returns; a member the machine holds up meanwhile is not waited for. Such a job must not
  // sync().
  template <class Job> void run_with_any(Job& job) {
    run_erased(
        &job, [](void* context, int member) { (*static_cast<Job*>(context))(member); }, true);
  }
  // Only from within a job, by every member.
  void sync();
  // Only from within a job: waits, as sync() does, until done() holds; whoever makes it hold
  // calls published() after.
  template <class Condition> void wait(const Condition& done) {
    if (!done())
      wait_erased(&done, [](const void* condition) {
        return (*static_cast<const Condition*>(condition))();
      });
  }
  // The same, but for at most `patience`; returns whether done() holds.
  template <class Condition>
  bool wait_at_most(const Condition& done, std::chrono::nanoseconds patience) {
    return done() ||
           wait_erased(
               &done,
               [](const void* condition) { return (*static_cast<const Condition*>(condition))(); },
               Clock::now() + patience);
  }
  void published() { wake_sleepers(); }
  // Splits [0, count) into one run of indices per member and calls body(begin, end) on each.
  template <class Body> void for_shares(size_t count, Body&& body) {
    auto job = [&](int member) {
      const size_t members = static_cast<size_t>(members_);
      body(count * member / members, count * (member + 1) / members);
    };
    run(job);
  }

private:
  using Call = void (*)(void*, int);
  using Clock = std::chrono::steady_clock;
  // Thrown out of sync() to the members still in a job when another member's call has thrown.
  struct JobAbandoned {};
  void run_erased(void* job, Call call, bool any_members);
  static void serve(void* team, uint64_t generation, int member);
  static void come_back(void* team, uint64_t generation, int member);
  bool join(uint64_t generation, int member, void*& job, Call& call);
  void call_member(int member, void* job, Call call);
  template <class Condition>
  bool wait_until(Condition&& done, Clock::time_point deadline = Clock::time_point::max());
  bool wait_erased(const void* condition, bool (*holds)(const void*),
                   Clock::time_point deadline = Clock::time_point::max());
  void wake_sleepers();

  std::unique_ptr<ThreadPool> own_pool_; // for a team made without the run's pool
  ThreadPool& pool_;
  ThreadPool::Kind kind_ = ThreadPool::Kind::foreground;
  int size_ = 1;
  int members_ = 1; // of the current job; written before its members start
  std::mutex mutex_;
  std::condition_variable returned_;
  uint64_t generation_ = 0;         // jobs started, guarded by mutex_
  int lent_ = 0;                    // workers lent to the team and not yet come back; guarded
  std::vector<char> joined_member_; // by member, whether it joined the current job; guarded
  bool any_members_ = false;        // the current job needs only the members that join it; guarded
  bool open_ = false;               // members may still join the current job; guarded by mutex_
  int joined_ = 0;                  // members other than 0 that joined it; guarded by mutex_
  void* job_ = nullptr;
  Call call_ = nullptr;
  std::atomic<int> finished_{0};
  std::atomic<int> arrived_{0};
  std::atomic<uint32_t> round_{0};
  std::atomic<bool> job_failed_{false};
  std::mutex failure_mutex_;
  std::exception_ptr failure_; // the first exception of the current job, guarded by failure_mutex_
  // A member that has waited long sleeps on `wake_`; `sleepers_` counts them.
  std::mutex sleep_mutex_;
  std::condition_variable wake_;
  std::atomic<int> sleepers_{0};
};

} // namespace ploxen

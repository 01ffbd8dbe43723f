// The run's pool: borrowers of either kind never hold more workers at once than the budget leaves
// beside the run's own thread, a team gets what is free and still covers its work, and background
// workers run at a lower priority than the run.
#include "support/thread_pool.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/thread_team.h"

namespace ploxen::test {
namespace {

// Tasks that hold their worker until released, and say what priority they ran at.
struct Held {
  std::atomic<int> holding{0};
  std::atomic<int> done{0};
  std::atomic<bool> release{false};
  std::atomic<int> nice{-100};
};

void hold(void* context, uint64_t, int) {
  Held& held = *static_cast<Held*>(context);
  errno = 0;
  held.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  held.holding.fetch_add(1);
  while (!held.release.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void count_done(void* context, uint64_t, int) {
  static_cast<Held*>(context)->done.fetch_add(1);
}

template <class Condition> void wait_for(const Condition& done) {
  while (!done())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(ThreadPool, BorrowersOfBothKindsShareOneBudget) {
  ThreadPool pool(4);
  Held foreground, background;
  EXPECT_EQ(pool.lend(2, {hold, count_done, &foreground, 0}), 2);
  EXPECT_EQ(pool.lend(5, {hold, count_done, &background, 0}, 1, ThreadPool::Kind::background), 1);
  EXPECT_EQ(pool.lend(1, {hold, count_done, &foreground, 0}), 0);
  wait_for([&] { return foreground.holding.load() == 2 && background.holding.load() == 1; });
  background.release = true;
  wait_for([&] { return background.done.load() == 1; });
  // The idle background worker leaves room for one more of the other kind.
  EXPECT_EQ(pool.lend(3, {hold, count_done, &foreground, 0}), 1);
  foreground.release = true;
  wait_for([&] { return foreground.done.load() == 3; });
  EXPECT_EQ(pool.lend(9, {hold, count_done, &background, 0}, 1, ThreadPool::Kind::background), 3);
  wait_for([&] { return background.done.load() == 4; });
  EXPECT_EQ(ThreadPool(1).lend(1, {hold, count_done, &background, 0}), 0);
}

// A background worker that starts another (as the metric searches start their helpers) passes on
// its own nice value, which the new one must not raise again.
struct Nested {
  ThreadPool* pool;
  Held inner;
  std::atomic<int> lent{-1};
};

void lend_one_more(void* context, uint64_t, int) {
  Nested& nested = *static_cast<Nested*>(context);
  nested.lent =
      nested.pool->lend(1, {hold, count_done, &nested.inner, 0}, 1, ThreadPool::Kind::background);
}

TEST(ThreadPool, BackgroundWorkersRunAFixedStepNicerThanTheRun) {
  errno = 0;
  const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  if (own > 9)
    GTEST_SKIP() << "too near the lowest priority to tell";
  ThreadPool pool(4);
  Held foreground, background;
  Nested nested{&pool, {}, -1};
  background.release = foreground.release = nested.inner.release = true;
  ASSERT_EQ(pool.lend(1, {hold, count_done, &foreground, 0}), 1);
  ASSERT_EQ(pool.lend(1, {hold, count_done, &background, 0}, 1, ThreadPool::Kind::background), 1);
  wait_for([&] { return foreground.done.load() == 1 && background.done.load() == 1; });
  ASSERT_EQ(pool.lend(1, {lend_one_more, nullptr, &nested, 0}, 1, ThreadPool::Kind::background), 1);
  wait_for([&] { return nested.lent.load() >= 0; });
  ASSERT_EQ(nested.lent.load(), 1);
  wait_for([&] { return nested.inner.done.load() == 1; });
  EXPECT_EQ(foreground.nice.load(), own);
  EXPECT_EQ(background.nice.load(), own + 5);
  EXPECT_EQ(nested.inner.nice.load(), own + 5);
}

// A team on a pool whose other workers are busy gets fewer members for its job, which share all
// of it; the next job, once they are free, gets them all.
TEST(ThreadPool, TeamTakesTheWorkersThatAreFree) {
  ThreadPool pool(5);
  Held busy;
  ASSERT_EQ(pool.lend(2, {hold, count_done, &busy, 0}), 2);
  ThreadTeam team(pool, 5);
  for (int expected_members : {3, 5}) {
    std::vector<std::atomic<int>> seen(1000);
    std::atomic<int> members{0};
    team.for_shares(seen.size(), [&](size_t begin, size_t end) {
      members = team.members();
      for (size_t i = begin; i < end; ++i)
        seen[i].fetch_add(1);
    });
    EXPECT_EQ(members.load(), expected_members);
    for (size_t i = 0; i < seen.size(); ++i)
      ASSERT_EQ(seen[i].load(), 1) << i;
    busy.release = true;
    wait_for([&] { return busy.done.load() == 2; });
  }
}

} // namespace
} // namespace ploxen::test

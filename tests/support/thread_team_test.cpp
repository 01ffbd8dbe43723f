// The team the level sweeps run on: every index handed out once, and sync() holding every member
// until all have written what the next round reads.
#include "support/thread_team.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace ploxen::test {
namespace {

TEST(ThreadTeam, SharesCoverEveryIndexOnce) {
  for (int size : {1, 2, 3, 8}) {
    ThreadTeam team(size);
    for (size_t count : {size_t{0}, size_t{1}, size_t{5}, size_t{1000}}) {
      std::vector<std::atomic<int>> seen(count);
      team.for_shares(count, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
          seen[i].fetch_add(1);
      });
      for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(seen[i].load(), 1) << "team of " << size << ", " << count << " indices, " << i;
    }
  }
}

// Each round every member writes its own slot, waits, then reads every slot: a barrier that let a
// member through early would show it a slot from the round before.
TEST(ThreadTeam, SyncSeparatesRounds) {
  constexpr int kRounds = 2000;
  for (int size : {1, 2, 4}) {
    ThreadTeam team(size);
    std::vector<int> slot(team.size(), -1);
    std::atomic<int> stale{0};
    auto job = [&](int member) {
      for (int round = 0; round < kRounds; ++round) {
        slot[member] = round;
        team.sync();
        for (int other = 0; other < team.size(); ++other)
          stale += slot[other] != round;
        team.sync();
      }
    };
    team.run(job);
    EXPECT_EQ(stale.load(), 0) << "team of " << size;
  }
}

TEST(ThreadTeam, RunsOneJobAfterAnother) {
  ThreadTeam team(3);
  std::atomic<int> calls{0};
  auto job = [&](int) { calls.fetch_add(1); };
  for (int i = 0; i < 50; ++i)
    team.run(job);
  EXPECT_EQ(calls.load(), 50 * team.size());
}

// A job that hands out its work as it goes is done by whichever members come, and a member late
// for one job never runs it after run_with_any() has returned: every index of every job is taken
// exactly once, by a call made while that job was running.
TEST(ThreadTeam, RunWithAnyHandsEveryPieceOutOnceWhileTheJobRuns) {
  for (int size : {1, 2, 4}) {
    ThreadTeam team(size);
    for (int run = 0; run < 300; ++run) {
      const int count = run % 7 * 40;
      std::vector<std::atomic<int>> seen(count);
      std::atomic<int> next{0};
      std::atomic<bool> running{true};
      std::atomic<int> late{0};
      auto job = [&](int) {
        for (int i; (i = next.fetch_add(1)) < count;) {
          late += !running.load();
          seen[i].fetch_add(1);
        }
      };
      team.run_with_any(job);
      running = false;
      for (int i = 0; i < count; ++i)
        ASSERT_EQ(seen[i].load(), 1) << "team of " << size << ", run " << run << ", index " << i;
      ASSERT_EQ(late.load(), 0);
    }
  }
}

// A member that fails mid-sweep never reaches the next sync(): the others must be let go, the
// failure must reach the caller of run() (never end the process on a member), and the team must
// still work for the next job.
TEST(ThreadTeam, FailureOfOneMemberReachesTheCallerAndFreesTheOthers) {
  for (int size : {2, 4}) {
    ThreadTeam team(size);
    for (int failing = 0; failing < team.size(); ++failing) {
      SCOPED_TRACE("team of " + std::to_string(size) + ", failing member " +
                   std::to_string(failing));
      auto job = [&](int member) {
        for (int round = 0; round < 100; ++round) {
          if (member == failing && round == 50)
            throw std::bad_alloc();
          team.sync();
        }
      };
      EXPECT_THROW(team.run(job), std::bad_alloc);
      std::atomic<int> calls{0};
      auto next = [&](int) {
        team.sync();
        calls.fetch_add(1);
      };
      team.run(next);
      EXPECT_EQ(calls.load(), team.size());
    }
  }
}

// A bounded wait gives up once its patience is spent, and returns as soon as its condition holds.
TEST(ThreadTeam, WaitAtMostEndsAtItsConditionOrItsPatience) {
  ThreadTeam team(2);
  std::atomic<bool> set{false};
  std::atomic<int> gave_up{-1}, saw_it{-1};
  auto job = [&](int member) {
    if (member == 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      set = true;
      team.published();
      return;
    }
    gave_up = !team.wait_at_most([&] { return false; }, std::chrono::milliseconds(2));
    saw_it = team.wait_at_most([&] { return set.load(); }, std::chrono::seconds(30));
  };
  team.run(job);
  EXPECT_EQ(gave_up.load(), 1);
  EXPECT_EQ(saw_it.load(), 1);
}

} // namespace
} // namespace ploxen::test

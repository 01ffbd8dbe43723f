// The team the level sweeps run on: every index handed out once, and sync() holding every member
// until all have written what the next round reads; and the level sweep on it, which goes on past
// a member the machine holds up.
#include "timing/thread_team.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "timing/level_order.h"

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

// Members are held up halfway through pieces of a wide level (as when the machine gives their
// processors away); the others take those pieces over and sweep every later level meanwhile.
// Every entry is folded, and none before every entry of the levels before its own.
TEST(LevelSweep, GoesOnPastMembersHeldUpInPieces) {
  const std::vector<int> level_begin = {0, 600, 1200, 1800, 1805, 1810, 1815};
  const int entries = level_begin.back();
  std::vector<int> level_of(entries);
  for (size_t l = 0; l + 1 < level_begin.size(); ++l)
    for (int i = level_begin[l]; i < level_begin[l + 1]; ++i)
      level_of[i] = static_cast<int>(l);
  const std::vector<LevelChunk> chunks = chunk_levels(level_begin, 10);
  struct Case {
    std::vector<int> held_up_entries; // in level 1, one per piece
    std::vector<int> team_sizes;      // more members than are held up
  };
  const std::vector<Case> cases = {{{700}, {2, 4}}, {{700, 1000}, {3, 4}}};
  for (const Case& test : cases) {
    for (int size : test.team_sizes) {
      ThreadTeam team(size);
      if (team.size() <= static_cast<int>(test.held_up_entries.size()))
        continue; // the system gave fewer threads
      std::vector<std::atomic<int>> folds(entries);
      std::vector<std::atomic<bool>> held(entries);
      std::atomic<int> holding_up{0}, early{0}, folded_while_held{0};
      LevelSweepProgress progress(chunks.size());
      auto settle = [&](int i, int) {
        const bool holds_up = std::find(test.held_up_entries.begin(), test.held_up_entries.end(),
                                        i) != test.held_up_entries.end();
        if (holds_up && !held[i].exchange(true)) {
          ++holding_up;
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
          --holding_up;
        }
        const int level = level_of[i];
        if (level > 0) {
          for (int j = level_begin[level - 1]; j < level_begin[level]; ++j)
            early += folds[j].load() == 0;
        }
        if (folds[i].fetch_add(1) == 0 && level > 1)
          folded_while_held += holding_up.load() == static_cast<int>(test.held_up_entries.size());
      };
      auto job = [&](int) { sweep_by_levels(team, chunks, progress, settle); };
      team.run_with_any(job);
      SCOPED_TRACE("team of " + std::to_string(team.size()) + ", " +
                   std::to_string(test.held_up_entries.size()) + " held up");
      for (int i = 0; i < entries; ++i) {
        ASSERT_GE(folds[i].load(), 1) << "entry " << i;
      }
      EXPECT_EQ(early.load(), 0);
      EXPECT_EQ(folded_while_held.load(), entries - level_begin[2]);
    }
  }
}

} // namespace
} // namespace ploxen::test

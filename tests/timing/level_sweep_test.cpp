// The level sweep on a team of threads, which goes on past a member the machine holds up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/thread_team.h"
#include "timing/level_order.h"

namespace ploxen::test {
namespace {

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

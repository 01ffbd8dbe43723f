// The choice between a team sweep and one in step order follows the times the sweeps took: the
// team keeps sweeping while it is no slower than the latest sweep in step order, and once it is
// slower it gives way for one sweep, then two, four, ... up to sixteen.
#include "timing/sweep_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ploxen::test {
namespace {

// Each case: the seconds every sweep takes, by the team and in step order, phase by phase; the
// sweeps the choice should make, 'T' for the team and 'S' for step order.
struct Phase {
  int sweeps;
  double team_seconds;
  double alone_seconds;
};

std::string choices(const std::vector<Phase>& phases) {
  SweepChoice choice;
  std::string made;
  for (const Phase& phase : phases) {
    for (int i = 0; i < phase.sweeps; ++i) {
      const bool by_team = choice.by_team();
      made += by_team ? 'T' : 'S';
      choice.timed(by_team, by_team ? phase.team_seconds : phase.alone_seconds);
    }
  }
  return made;
}

TEST(SweepChoice, FollowsTheFasterWayAndTriesTheTeamAgainLessOften) {
  struct Case {
    const char* what;
    std::vector<Phase> phases;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a team that stays faster sweeps after the one timing sweep alone",
       {{8, 0.02, 0.03}},
       "TSTTTTTT"},
      {"a team no faster than step order still sweeps", {{5, 0.03, 0.03}}, "TSTTT"},
      {"a slower team gives way for 1, 2, 4, 8, 16, 16 sweeps",
       {{55, 0.4, 0.06}},
       "TS"
       "TS"
       "TSS"
       "TSSSS"
       "TSSSSSSSS"
       "TSSSSSSSSSSSSSSSS"
       "TSSSSSSSSSSSSSSSS"},
      {"a team that is faster again sweeps again, and next time gives way for one sweep first",
       {{5, 0.4, 0.06}, {3, 0.02, 0.06}, {4, 0.4, 0.06}},
       "TSTST" // slower
       "SST"   // the two sweeps in step order due, then the team again
       "TSTS"},
  };
  for (const Case& test : cases)
    EXPECT_EQ(choices(test.phases), test.expected) << test.what;
}

} // namespace
} // namespace ploxen::test

// The budget of incremental updates follows what the latest attempts did: the full budget while
// they mostly succeed, a few times the largest successful work once several failed (doubling
// after each failure at that budget), and no attempt at all for a growing run of analyses once
// they fail in a row at the full budget; a success always starts over. (That the values are the
// same whatever the budget is shown by the equivalence tests.)
#include "timing/update_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ploxen::test {
namespace {

constexpr int64_t kFull = 1000;

// Each analysis needs the given work; an attempt succeeds when its budget covers it. Returns
// the budgets given, "-" for an analysis swept without trying.
std::string budgets(const std::vector<int64_t>& work) {
  UpdateBudget budget;
  std::string given;
  for (int64_t needed : work) {
    const int64_t b = budget.next(kFull);
    given += b < 0 ? "-" : std::to_string(b);
    given += ' ';
    if (b < 0)
      continue;
    if (needed <= b)
      budget.succeeded(needed);
    else
      budget.failed();
  }
  return given;
}

TEST(UpdateBudget, FollowsTheLatestAttempts) {
  struct Case {
    const char* what;
    std::vector<int64_t> work;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"successes, even with a long tail, keep the full budget",
       {10, 20, 900, 15, 30},
       "1000 1000 1000 1000 1000 "},
      {"one failure alone changes nothing", {10, 5000, 40, 20}, "1000 1000 1000 1000 "},
      {"after two failures the budget is 3x the largest success, doubling after each failure",
       {10, 20, 5000, 5000, 500, 500, 500, 500, 500, 30},
       "1000 1000 1000 1000 - 60 120 240 480 960 "},
      {"a success after capped failures starts again from 3x the largest success",
       {50, 5000, 5000, 0, 200, 200, 40, 5000},
       "1000 1000 1000 - 150 300 600 600 "},
      {"the doubled budget stops at the full one",
       {100, 5000, 5000, 0, 5000, 5000, 5000},
       "1000 1000 1000 - 300 600 1000 "},
      {"failures in a row at the full budget leave out 1, 2, 4, ... analyses",
       std::vector<int64_t>(20, 5000), "1000 1000 - 1000 - - 1000 - - - - 1000 - - - - - - - - "},
      {"a success ends the waiting; the failures before it still cap the budget",
       {5000, 5000, 10, 10, 5000, 5000, 10},
       "1000 1000 - 1000 30 60 120 "},
  };
  for (const Case& test : cases)
    EXPECT_EQ(budgets(test.work), test.expected) << test.what;
}

} // namespace
} // namespace ploxen::test

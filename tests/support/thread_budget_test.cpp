// The run's thread budget: PLOXEN_THREADS read as a positive whole number, anything else refused
// with the documented message and status; the affinity mask when it is not set.
#include "support/thread_budget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "support/processors.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

struct BudgetCase {
  std::string label;
  std::string text;
  std::optional<int> budget;
};

class ThreadBudgetText : public testing::TestWithParam<BudgetCase> {};

TEST_P(ThreadBudgetText, IsAPositiveWholeNumberOrNothing) {
  EXPECT_EQ(parse_thread_budget(GetParam().text), GetParam().budget);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadBudgetText,
                         testing::Values(BudgetCase{"one", "1", 1}, BudgetCase{"many", "64", 64},
                                         BudgetCase{"leading zero", "08", 8},
                                         BudgetCase{"largest", "2147483647", 2147483647},
                                         BudgetCase{"zero", "0", std::nullopt},
                                         BudgetCase{"empty", "", std::nullopt},
                                         BudgetCase{"negative", "-2", std::nullopt},
                                         BudgetCase{"plus", "+2", std::nullopt},
                                         BudgetCase{"space before", " 2", std::nullopt},
                                         BudgetCase{"space after", "2 ", std::nullopt},
                                         BudgetCase{"fraction", "2.5", std::nullopt},
                                         BudgetCase{"word", "four", std::nullopt},
                                         BudgetCase{"too large", "2147483648", std::nullopt}),
                         [](const auto& info) { return case_name(info.param.label); });

// Restores the variable as the test found it.
class ScopedThreadsVariable {
public:
  explicit ScopedThreadsVariable(const char* value) {
    if (const char* before = std::getenv("PLOXEN_THREADS"))
      before_ = before;
    if (value != nullptr) {
      setenv("PLOXEN_THREADS", value, 1);
    } else {
      unsetenv("PLOXEN_THREADS");
    }
  }
  ~ScopedThreadsVariable() {
    if (before_) {
      setenv("PLOXEN_THREADS", before_->c_str(), 1);
    } else {
      unsetenv("PLOXEN_THREADS");
    }
  }

private:
  std::optional<std::string> before_;
};

TEST(ThreadBudget, FollowsTheVariableOrTheProcessors) {
  std::ostringstream out, err;
  Console console{out, err};
  {
    const ScopedThreadsVariable unset(nullptr);
    EXPECT_EQ(thread_budget(console), available_processors());
  }
  {
    const ScopedThreadsVariable set("3");
    EXPECT_EQ(thread_budget(console), 3);
  }
  EXPECT_EQ(out.str(), "");
}

TEST(ThreadBudget, BadValueEndsTheRunWithItsMessage) {
  const ScopedThreadsVariable set("0x4");
  std::ostringstream out, err;
  Console console{out, err};
  try {
    thread_budget(console);
    ADD_FAILURE() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.status(), 1);
  }
  EXPECT_EQ(out.str(),
            "Error:  PLOXEN_THREADS must be a positive whole number of threads, not \"0x4\".\n");
  EXPECT_EQ(err.str(), "");
}

} // namespace
} // namespace ploxen::test

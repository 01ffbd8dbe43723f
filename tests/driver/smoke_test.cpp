/*
 * Runs the program with no arguments and expects a non-negative status.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace ploxen::test {

TEST(Smoke, ProgramRunsInProcess) {
  ScratchDir dir;
  RunResult result = run_program({});
  EXPECT_GE(result.status, 0);
}

}  // namespace ploxen::test

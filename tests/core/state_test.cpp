// The reset registry: every reset registered runs, and one too many stops
// the program with a message instead of being dropped.
#include "core/state.h"

#include <gtest/gtest.h>

namespace {

int g_runs = 0;
void count_run() { ++g_runs; }

TEST(ResetRegistry, EveryRegisteredResetRuns) {
  core::register_reset(count_run);
  core::register_reset(count_run);
  g_runs = 0;
  core::reset_all_state();
  EXPECT_EQ(g_runs, 2);
}

TEST(ResetRegistryDeathTest, OneTooManyStopsTheProgram) {
  EXPECT_DEATH(
      {
        for (int i = 0; i < 1000; ++i) core::register_reset(count_run);
      },
      "module resets registered");
}

}  // namespace

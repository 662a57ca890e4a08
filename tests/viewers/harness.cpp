/*
 * Passes scripts to test::play_hooked, with run_in hanging its callback on the after_start hook so
 * that it executes inside a scripted run.
 */
#include "viewers/harness.h"

#include <gtest/gtest.h>

#include "support/current_dir.h"
#include "support/run.h"

namespace viewers_test {

test::Ended run_script(const std::string& script, const Hooks& hooks, const std::string& program_path) {
  return test::play_hooked(script, hooks, program_path);
}

void run_in(const std::string& dir, std::function<void()> body) {
  // Must stay in scope until run_script returns, since body runs inside that call.
  test::CurrentDir in_dir(dir);
  Hooks hooks;
  hooks.after_start = std::move(body);
  // Any other ending is a non-fatal failure, so the calling test carries on.
  EXPECT_EQ(run_script("poll 100000\n", hooks), test::Ended::script);
}

}  // namespace viewers_test

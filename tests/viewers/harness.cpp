#include "viewers/harness.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/main_loop.h"
#include "core/state.h"
#include "pc/headless/headless.h"
#include "pc/machine.h"
#include "support/current_dir.h"
#include "support/run.h"

namespace viewers_test {

int run_script(const std::string& script, const Hooks& hooks, const std::string& program_path) {
  // Beside the test's temp_dir, which the test may be using for its files.
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string path = std::string(ZEB_TEST_TMP) + "/" + info->test_suite_name() + "." +
                     info->name() + ".script";
  // The folder may not exist yet: the tests that make it may run after this
  // one, or at the same time in another process.
  std::filesystem::create_directories(ZEB_TEST_TMP);
  test::write_file(path, script);
  core::reset_all_state();
  pc::reset();
  std::string error;
  auto fe = pc::open_script(path, error);
  if (!fe) {
    ADD_FAILURE() << error;
    return 2;
  }
  pc::set_front_end(fe.get());
  if (hooks.after_reset) hooks.after_reset();
  try {
    start_up(program_path.c_str());
    if (hooks.after_start) hooks.after_start();
    while (editor.quit_requested == 0) main_loop_pass();
    shut_down();
  } catch (const pc::ScriptEnded&) {
  }
  pc::set_front_end(nullptr);
  return 0;
}

void run_in(const std::string& dir, std::function<void()> body) {
  test::CurrentDir in_dir(dir);
  Hooks hooks;
  hooks.after_start = std::move(body);
  EXPECT_EQ(run_script("poll 100000\n", hooks), 0);
}

}  // namespace viewers_test

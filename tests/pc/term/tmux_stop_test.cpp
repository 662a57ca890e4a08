// Stopped by a signal (SIGTSTP, SIGTTIN, SIGTTOU sent by kill), the editor
// gives the terminal back first: no alternate screen, no mouse reports. On
// SIGCONT it takes them again and shows its screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/editor_pane.h"
#include "support/proc.h"
#include "support/run.h"
#include "support/wait.h"

namespace {

class TermTmuxStop : public testing::TestWithParam<int> {};

TEST_P(TermTmuxStop, TerminalGivenBackWhileStopped) {
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  // A shell with job control, as a user has: it stops the editor's job and
  // continues it with fg (a process group without one is never stopped).
  test::EditorPane pane("zeb-term-stop", 80, 25, test::EditorPane::AtBash{test::temp_dir()});
  ASSERT_TRUE(pane.type_command()) << pane.capture();
  std::string got = pane.wait_for_text("untitled.ans");
  ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
  const std::string modes = "#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}";
  ASSERT_EQ(pane.format(modes), "1 1 1");
  const int pid = pane.pid();
  ASSERT_GT(pid, 0);

  ASSERT_EQ(::kill(pid, GetParam()), 0);
  EXPECT_EQ(pane.wait_for_format(modes, "0 0 0"), "0 0 0");
  test::wait_until([&] { return test::proc_stat(pid).state == 'T'; });
  EXPECT_EQ(test::proc_stat(pid).state, 'T');

  pane.wait_for_text("Stopped");
  pane.type("fg", true);
  EXPECT_EQ(pane.wait_for_format(modes, "1 1 1"), "1 1 1");
  got = pane.wait_for_text("untitled.ans");
  EXPECT_NE(got.find("untitled.ans"), std::string::npos) << got;
}

// Stopped, then sent on in the background with bg: taking the terminal
// there stops it again (SIGTTOU, in the middle of setting the line), and
// fg must then find the line raw and the screen drawn, not the shell's
// cooked line under the editor's modes.
TEST(TermTmuxStopped, BgThenFgTakesTheTerminalWhole) {
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  test::EditorPane pane("zeb-term-bg", 80, 25, test::EditorPane::AtBash{test::temp_dir()});
  ASSERT_TRUE(pane.type_command()) << pane.capture();
  ASSERT_TRUE(pane.started()) << pane.capture();
  const std::string modes = "#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}";
  const int pid = pane.pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTSTP), 0);
  pane.wait_for_text("Stopped");
  pane.type("bg", true);
  pane.wait_for_text(" &");
  test::wait_until([&] { return test::proc_stat(pid).state == 'T'; });
  ASSERT_EQ(test::proc_stat(pid).state, 'T') << "not stopped again in the background";
  EXPECT_EQ(pane.format(modes), "0 0 0");
  pane.type("fg", true);
  EXPECT_EQ(pane.wait_for_format(modes, "1 1 1"), "1 1 1");
  const std::string got = pane.wait_for_text("untitled.ans");
  EXPECT_NE(got.find("untitled.ans"), std::string::npos) << got;
  // The line is raw: a typed key reaches the editor (the picture changes)
  // rather than being echoed by the terminal.
  pane.type("Q");
  const std::string typed = pane.wait_for_text("*untitled.ans");
  EXPECT_NE(typed.find("*untitled.ans"), std::string::npos) << typed;
}

INSTANTIATE_TEST_SUITE_P(Signals, TermTmuxStop, testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const testing::TestParamInfo<int>& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace

// Stopped by a signal (SIGTSTP, SIGTTIN, SIGTTOU sent by kill), the editor
// gives the terminal back first: no alternate screen, no mouse reports. On
// SIGCONT it takes them again and shows its screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/run.h"
#include "support/tmux.h"

namespace {

// The process state letter of pid (T while stopped).
char state_of(int pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return '?';
  char buf[512];
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  const char* close = std::strrchr(buf, ')');
  return close && close[1] == ' ' ? close[2] : '?';
}

// The zeb process whose parent is shell; -1 for none.
int editor_of(int shell) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::FILE* f = std::fopen((entry.path() / "stat").c_str(), "r");
    if (!f) continue;
    char buf[512];
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    const char* close = std::strrchr(buf, ')');
    int ppid = 0;
    char state;
    if (close && std::strstr(buf, "(zeb)") && std::sscanf(close + 1, " %c %d", &state, &ppid) == 2 && ppid == shell)
      return std::atoi(name.c_str());
  }
  return -1;
}

class TermTmuxStop : public testing::TestWithParam<int> {};

TEST_P(TermTmuxStop, TerminalGivenBackWhileStopped) {
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)";
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  // A shell with job control, as a user has: it stops the editor's job and
  // continues it with fg (a process group without one is never stopped).
  test::TmuxPane pane("zeb-term-stop", 80, 25, test::temp_dir(), "env PS1='$ ' /bin/bash --norc --noprofile -i");
  pane.wait_for_text("$");
  pane.send_bytes(std::string(ZEB_BINARY) + " --console=terminal\r");
  std::string got = pane.wait_for_text("untitled.ans");
  ASSERT_NE(got.find("untitled.ans"), std::string::npos) << got;
  const std::string modes = "#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}";
  ASSERT_EQ(pane.format(modes), "1 1 1");
  const int pid = editor_of(std::atoi(pane.format("#{pane_pid}").c_str()));
  ASSERT_GT(pid, 0);

  ASSERT_EQ(::kill(pid, GetParam()), 0);
  std::string now;
  for (int waited = 0; waited < 15000 && (now = pane.format(modes)) != "0 0 0"; waited += 50) usleep(50000);
  EXPECT_EQ(now, "0 0 0");
  for (int waited = 0; waited < 15000 && state_of(pid) != 'T'; waited += 50) usleep(50000);
  EXPECT_EQ(state_of(pid), 'T');

  pane.wait_for_text("Stopped");
  pane.send_bytes("fg\r");
  for (int waited = 0; waited < 15000 && (now = pane.format(modes)) != "1 1 1"; waited += 50) usleep(50000);
  EXPECT_EQ(now, "1 1 1");
  got = pane.wait_for_text("untitled.ans");
  EXPECT_NE(got.find("untitled.ans"), std::string::npos) << got;
  ::kill(pid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Signals, TermTmuxStop, testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const testing::TestParamInfo<int>& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace

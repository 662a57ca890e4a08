// A terminal that goes away without a SIGHUP (the editor is not in the
// terminal's session, as under setsid): the editor ends as a hang-up ends
// it, with the unsaved picture in a rescue file, instead of running on with
// nobody to see it.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run.h"

namespace {

// Reads what the editor sends for up to ms milliseconds; true once want
// has been seen.
bool read_for(int fd, int ms, std::string& seen, const std::string& want) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(n));
    if (!want.empty() && seen.find(want) != std::string::npos) return true;
  }
  return want.empty();
}

TEST(TermHangUp, TerminalGoneWithoutSighupLeavesTheRescue) {
  const std::string dir = test::temp_dir();
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 30;
  ws.ws_col = 100;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) GTEST_SKIP() << "no pseudo-terminal";
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();  // a session without a controlling terminal: no SIGHUP when it goes
    dup2(slave, 0);
    dup2(slave, 1);
    close(master);
    close(slave);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("HOME", dir.c_str(), 1);
    setenv("TERM", "xterm", 1);
    unsetenv("DISPLAY");
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execl(ZEB_BINARY, ZEB_BINARY, "--console=terminal", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  std::string seen;
  const bool started = read_for(master, 10000, seen, "untitled.ans");
  ASSERT_EQ(write(master, "abc", 3), 3);
  read_for(master, 500, seen, "");
  close(master);  // the terminal goes away
  int st = 0;
  pid_t done = 0;
  for (int i = 0; i < 500 && done == 0; ++i) {
    done = waitpid(pid, &st, WNOHANG);
    if (done == 0) usleep(10000);
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  ASSERT_TRUE(started) << "the editor never drew its screen";
  ASSERT_NE(done, 0) << "still running 5 s after its terminal went away";
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 128 + SIGHUP);
  const std::string rescue = dir + "/zeb-rescue-1.ans";
  ASSERT_TRUE(std::filesystem::exists(rescue));
  EXPECT_NE(test::read_text(rescue).find("abc"), std::string::npos);
}

}  // namespace

// A batch's progress bar text and exit status.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/batch_progress.h"

namespace {

using app::batch::bar_text;

TEST(BatchProgress, BarText) {
  struct Case {
    long done, total;
    double elapsed;
    int width;
    const char* text;
  } cases[] = {
      // Nothing done yet: no rate, no time left.
      {0, 10, 0.0, 40, "[.................................] 0/10"},
      // 6 of 10 in 2 s: 3 files/s, 4 to go take 1.3 s.
      {6, 10, 2.0, 60, "[##################.............] 6/10  3 files/s  0:01 left"},
      // 50 of 7,800 in 10 s: 5 files/s, 7,750 to go take 1,550 s = 25:50.
      {50, 7800, 10.0, 50, "[.................] 50/7800  5 files/s  25:50 left"},
      // 1 of 10,000 in 1 s: 9,999 s = 2:46:39 left.
      {1, 10000, 1.0, 50, "[...............] 1/10000  1 files/s  2:46:39 left"},
      // All done: the bar full, nothing left.
      {4, 4, 2.0, 40, "[############] 4/4  2 files/s  0:00 left"},
      // Too narrow for a bar: the figures alone, cut from the left.
      {6, 10, 2.0, 20, "3 files/s  0:01 left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bar_text(c.done, c.total, c.elapsed, c.width), c.text) << c.done << "/" << c.total;
    EXPECT_LE(bar_text(c.done, c.total, c.elapsed, c.width).size(), static_cast<std::size_t>(c.width));
  }
}

TEST(BatchProgress, ExitStatus) {
  EXPECT_EQ(app::batch::exit_status(0), 0);
  EXPECT_EQ(app::batch::exit_status(1), 1);
  EXPECT_EQ(app::batch::exit_status(1000), 1);
  EXPECT_EQ(app::batch::kBadUsage, 2);
}

// With the log and the bar on one terminal, a line of log moves the bar
// out of the way and draws it again; a file that completed no lines (most
// of them: lines come a group at a time) must not redraw it. Standard
// output and standard error of a child go to a pseudo-terminal.
TEST(BatchProgress, NoRedrawWithoutLines) {
  int master = -1, terminal = -1;
  ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  std::fflush(stdout);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(master);
    ::dup2(terminal, STDOUT_FILENO);
    ::dup2(terminal, STDERR_FILENO);
    app::batch::start(3);
    for (int i = 0; i < 50; ++i) app::batch::print_line("");
    app::batch::print_line("a line\r\n");
    ::_exit(0);
  }
  ::close(terminal);
  std::string screen;
  char buf[4096];
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) screen.append(buf, static_cast<std::size_t>(n));
  ::close(master);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int drawn = 0;
  for (std::size_t at = 0; (at = screen.find("] 0/3", at)) != std::string::npos; ++at) ++drawn;
  EXPECT_EQ(drawn, 2) << screen;  // at the start, and after the line
  EXPECT_NE(screen.find("a line"), std::string::npos) << screen;
}

}  // namespace

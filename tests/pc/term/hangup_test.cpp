// A terminal that goes away without a SIGHUP (the editor is not in the
// terminal's session, as under setsid): the editor ends as a hang-up ends
// it, with the unsaved picture in a rescue file, instead of running on with
// nobody to see it.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/child.h"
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
  test::PtyEditor t;
  if (!test::start_zeb_on_pty(t, dir, 100, 30, "xterm")) GTEST_SKIP() << "no pseudo-terminal";
  const int master = t.master;
  close(t.slave);  // the editor's alone: its terminal goes with the master
  std::string seen;
  const bool started = read_for(master, 10000, seen, "untitled.ans");
  ASSERT_EQ(write(master, "abc", 3), 3);
  read_for(master, 10000, seen, "abc");  // shown, so read: the rescue below tells
  close(master);  // the terminal goes away
  const int status = t.zeb.wait(5000);
  ASSERT_TRUE(started) << "the editor never drew its screen";
  ASSERT_NE(status, -1) << "still running 5 s after its terminal went away";
  EXPECT_EQ(status, 128 + SIGHUP);
  const std::string rescue = dir + "/zeb-rescue-1.ans";
  ASSERT_TRUE(std::filesystem::exists(rescue));
  EXPECT_NE(test::read_text(rescue).find("abc"), std::string::npos);
}

}  // namespace

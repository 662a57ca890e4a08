// A terminal that goes away without a SIGHUP (the editor is not in the
// terminal's session, as under setsid): the editor ends as a hang-up ends
// it, with the unsaved picture in a rescue file, instead of running on with
// nobody to see it.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/child.h"
#include "support/run.h"
#include "support/idle.h"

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

// A terminal that stops reading (a frozen emulator, a stalled link) holds
// the editor's output; an end signal must still end it with the rescue
// rather than leave it waiting for the terminal for ever.
TEST(TermHangUp, TerminalThatStopsReadingStillEndsOnSigterm) {
  const std::string dir = test::temp_dir();
  test::PtyEditor t;
  if (!test::start_zeb_on_pty(t, dir, 100, 30, "xterm")) GTEST_SKIP() << "no pseudo-terminal";
  const int master = t.master;
  const pid_t zeb = t.zeb.pid();
  std::string seen;
  ASSERT_TRUE(read_for(master, 10000, seen, "untitled.ans")) << "the editor never drew its screen";
  ASSERT_EQ(write(master, "abc", 3), 3);
  ASSERT_TRUE(read_for(master, 10000, seen, "abc"));
  // From here on nothing reads the terminal. The help viewer's pages fill
  // it a few kilobytes a page, until the editor waits to write and leaves
  // the next key unread.
  const char help[] = "\x1b[<0;47;1M\x1b[<0;47;1m", page_down[] = "\x1b[6~";
  ASSERT_EQ(write(master, help, sizeof help - 1), static_cast<ssize_t>(sizeof help - 1));
  int unread = 0;
  for (int i = 0; i < 300 && unread == 0; ++i) {
    ASSERT_EQ(write(master, page_down, sizeof page_down - 1), static_cast<ssize_t>(sizeof page_down - 1));
    test::wait_idle(zeb, zeb, 2000);  // the key taken and its page drawn, or a wait to write
    ASSERT_EQ(ioctl(t.slave, FIONREAD, &unread), 0);
  }
  int held = 0;
  ASSERT_EQ(ioctl(master, FIONREAD, &held), 0);
  ASSERT_TRUE(unread > 0 && held >= 4000) << "the terminal holds only " << held << " bytes of output";
  ASSERT_EQ(kill(zeb, SIGTERM), 0);
  const int status = t.zeb.wait(5000);
  ASSERT_NE(status, -1) << "still waiting for the terminal 5 s after SIGTERM";
  EXPECT_EQ(status, 128 + SIGTERM);
  const std::string rescue = dir + "/zeb-rescue-1.ans";
  ASSERT_TRUE(std::filesystem::exists(rescue));
  EXPECT_NE(test::read_text(rescue).find("abc"), std::string::npos);
}

}  // namespace

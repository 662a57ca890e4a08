// The editor asks GNU screen's terminal for its status every so often (see
// Caps::ESC_POLL). An answer that comes after the editor has begun to end,
// the terminal being slow, is still the editor's: it must be read before the
// terminal goes back to the shell, which would otherwise take ESC [ 0 n for
// typing. Here the test is the terminal, on a pseudo-terminal, and answers
// each poll only when the next one comes, the last one only once the editor
// has left its screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "support/child.h"
#include "support/run.h"

namespace {

const std::string kPoll = "\x1bP\x1b[5n\x1b\\";
const std::string kAnswer = "\x1b[0n";

// A terminal that answers the start-up queries as GNU screen 4.9 does and
// the status polls one behind.
struct SlowScreen {
  int master = -1;
  std::string seen;        // all the editor wrote
  std::size_t looked = 0;  // how far seen was searched for polls
  int polls = 0, answered = 0;
  bool queried = false;

  void send(const std::string& s) { ASSERT_EQ(write(master, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

  // Reads for up to ms or until done(); answers as it goes.
  template <typename Done>
  bool read_until(int ms, Done done, bool answer_polls = true) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return done();
      seen.append(buf, static_cast<std::size_t>(n));
      if (!queried && seen.find("\x1b[c") != std::string::npos) {
        send("\x1b[>83;40900;0c\x1b[?1;2c");
        queried = true;
      }
      for (std::size_t at; (at = seen.find(kPoll, looked)) != std::string::npos; looked = at + kPoll.size()) ++polls;
      while (answer_polls && answered < polls - 1) {
        send(kAnswer);
        ++answered;
      }
    }
    return true;
  }
};

TEST(TermLateAnswers, AStatusAnswerAfterTheEndIsNotLeftForTheShell) {
  const std::string dir = test::temp_dir();
  test::PtyEditor pty;
  if (!test::start_zeb_on_pty(pty, dir, 80, 25, "screen", {{"STY", "1.test"}})) GTEST_SKIP() << "no pseudo-terminal";
  const int master = pty.master, slave = pty.slave;
  // The slave stays open here too: what the editor leaves unread stays in
  // it for the shell, and is looked at after the editor ended.
  SlowScreen t;
  t.master = master;
  auto ended = [&] { return !pty.zeb.running(); };
  const bool started = t.read_until(10000, [&] { return t.seen.find("untitled.ans") != std::string::npos && t.polls >= 2; });
  ASSERT_TRUE(started) << "no screen or no polls: " << t.polls;
  t.send("\x1b");
  ASSERT_TRUE(t.read_until(10000, [&] { return t.seen.find("[YES]/N") != std::string::npos; })) << "Esc asked nothing";
  t.send("y");
  // The editor leaves the alternate screen; only then is the last poll
  // answered.
  const std::size_t from = t.seen.size();
  const bool left = t.read_until(10000, [&] { return t.seen.find("\x1b[?1049l", from) != std::string::npos; }, false);
  const int owed = t.polls - t.answered;
  for (int i = 0; i < owed; ++i) t.send(kAnswer);
  const bool done = t.read_until(10000, ended, false);
  ASSERT_TRUE(left) << "the editor did not leave its screen";
  ASSERT_TRUE(done) << "the editor did not end";
  ASSERT_GT(owed, 0);

  // What the shell would read now.
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  std::string left_over;
  char buf[256];
  for (ssize_t n; (n = read(slave, buf, sizeof buf)) > 0;) left_over.append(buf, static_cast<std::size_t>(n));
  close(slave);
  close(master);
  std::string shown;
  for (unsigned char c : left_over) shown += c == 0x1b ? std::string("\\e") : std::string(1, static_cast<char>(c));
  EXPECT_EQ(shown, "") << owed << " answers were owed";
}

}  // namespace

// The editor in tmux inside xterm, both at 80 x 24, as many people run it:
// a default xterm sends Alt as 8-bit meta, which tmux passes on as an
// accented letter, and will not grow. Keys and the mouse come from xdotool
// on a private X server; what the editor shows is read from tmux. Alt+I
// switches iCE colours, Ctrl+Y redoes, Esc asks to quit, and the colour row
// comes into view when the mouse reaches the last row. Skipped without
// xterm, tmux, Xvfb or xdotool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "pc/sdl/xvfb.h"  // tests/pc/sdl
#include "support/run.h"
#include "support/shell.h"
#include "support/tmux.h"

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits up to ms for pred on the pane's capture; returns the last one.
template <typename Pred>
std::string wait_capture(const std::string& tmux, Pred pred, int ms = 15000) {
  std::string last;
  for (int waited = 0; waited < ms; waited += 50) {
    last = test::run_command(tmux + " capture-pane -p -t t 2>/dev/null");
    if (pred(last)) return last;
    pause_ms(50);
  }
  return last;
}

bool has(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

}  // namespace

TEST(TermXtermTmux, AltICtrlYEscAndTheColourRowAt80x24) {
  if (!xtest::have_program("xterm")) GTEST_SKIP() << "xterm is not installed";
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  xtest::Xvfb x;
  std::string why;
  if (!x.start(why)) GTEST_SKIP() << why;
  const std::string dir = test::temp_dir();
  test::write_file(dir + "/tmux.conf", "set -g status off\n");
  const std::string socket = "zeb-xterm-tmux-" + std::to_string(getpid());
  const std::string tmux = "tmux -L " + socket;
  std::fflush(nullptr);
  const pid_t xterm = fork();
  ASSERT_GE(xterm, 0);
  if (xterm == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("LANG", "C.UTF-8", 1);
    const std::string run = "exec tmux -L " + socket + " -f tmux.conf new-session -s t '" + ZEB_BINARY +
                            " --console=terminal pic.ans'";
    execlp("xterm", "xterm", "-T", "zeb-xterm-tmux", "-geometry", "80x24+0+0", "-e", "sh", "-c", run.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  struct Reap {
    pid_t pid;
    std::string tmux;
    ~Reap() {
      test::run_command(tmux + " kill-server 2>/dev/null");
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } reap{xterm, tmux};
  const std::string wid = xtest::find_window("zeb-xterm-tmux");
  ASSERT_FALSE(wid.empty()) << "xterm did not start";
  std::string got = wait_capture(tmux, [](const std::string& s) { return has(s, "pic.ans"); });
  ASSERT_TRUE(has(got, "pic.ans")) << got;
  EXPECT_EQ(test::run_command(tmux + " display -p -t t '#{pane_width}x#{pane_height}'"), "80x24\n");
  xtest::xdotool("windowfocus --sync " + wid);
  pause_ms(200);

  xtest::xdotool("key alt+i");
  got = wait_capture(tmux, [](const std::string& s) { return has(s, "iCE colours on"); });
  EXPECT_TRUE(has(got, "iCE colours on")) << "Alt+I\n" << got;
  xtest::xdotool("key q");
  wait_capture(tmux, [](const std::string& s) { return !has(s, "iCE colours on"); });

  // A pixel drawn with the mouse, undone, and redone with Ctrl+Y.
  double cw = 0, ch = 0;
  xtest::cell_size(wid, 80, 24, cw, ch);
  ASSERT_GT(cw, 0);
  auto point = [&](int col, int row) {
    xtest::xdotool("mousemove --window " + wid + " " + std::to_string(static_cast<int>((col + 0.5) * cw)) + " " +
                   std::to_string(static_cast<int>((row + 0.5) * ch)));
    pause_ms(100);
  };
  point(10, 5);
  xtest::xdotool("mousedown 1");
  pause_ms(150);
  xtest::xdotool("mouseup 1");
  point(40, 12);
  auto drawn = [](const std::string& s) { return test::capture_row(s, 5).find("\xE2\x96") != std::string::npos; };
  ASSERT_TRUE(drawn(wait_capture(tmux, drawn))) << "the click drew nothing";
  xtest::xdotool("key ctrl+z");
  EXPECT_FALSE(drawn(wait_capture(tmux, [&](const std::string& s) { return !drawn(s); }))) << "Ctrl+Z";
  xtest::xdotool("key ctrl+y");
  EXPECT_TRUE(drawn(wait_capture(tmux, drawn))) << "Ctrl+Y";

  // The mouse on the last row brings the colour row in.
  point(40, 23);
  got = wait_capture(tmux, [](const std::string& s) { return has(test::capture_row(s, 23), "\xE2\x96\x88\xE2\x96\x88"); });
  EXPECT_TRUE(has(test::capture_row(got, 23), "\xE2\x96\x88\xE2\x96\x88")) << got;

  xtest::xdotool("key Escape");
  got = wait_capture(tmux, [](const std::string& s) { return has(s, "Save changes to pic.ans?"); }, 5000);
  EXPECT_TRUE(has(got, "Save changes to pic.ans?")) << "Esc\n" << got;
}

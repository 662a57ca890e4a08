// Undo and Redo typed in xterm, an independent terminal on a private X
// server: Ctrl+Z arrives as 1Ah, and Alt+Z as ESC z only once the editor has
// asked for it (xterm's default sends Alt+Z as an 8-bit character, which
// would be typed into the picture). Skipped without xterm, Xvfb or xdotool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "pc/sdl/xvfb.h"  // tests/pc/sdl
#include "support/run.h"

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits up to 20 s for the child to end; kills it after that.
void reap(pid_t pid) {
  for (int i = 0; i < 400; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    pause_ms(50);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

TEST(TermXterm, CtrlZUndoesAndAltZRedoes) {
  if (!xtest::have_program("xterm")) GTEST_SKIP() << "xterm is not installed";
  xtest::Xvfb x;
  std::string why;
  if (!x.start(why)) GTEST_SKIP() << why;
  const std::string dir = test::temp_dir();
  std::fflush(nullptr);
  const pid_t xterm = fork();
  ASSERT_GE(xterm, 0);
  if (xterm == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("LANG", "C.UTF-8", 1);
    const std::string run = std::string("echo $$ > zeb.pid; exec '") + ZEB_BINARY + "' --console=terminal";
    execlp("xterm", "xterm", "-geometry", "80x25+0+0", "-e", "sh", "-c", run.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The editor names the window once it runs.
  const std::string wid = xtest::find_window("untitled.ans");
  if (wid.empty()) {
    kill(xterm, SIGKILL);
    waitpid(xterm, nullptr, 0);
    FAIL() << "the editor did not start in xterm";
  }
  xtest::xdotool("windowfocus --sync " + wid);
  pause_ms(300);
  double cw = 0, ch = 0;
  xtest::cell_size(wid, 80, 25, cw, ch);
  ASSERT_GT(cw, 0);
  auto click = [&](int col, int row) {
    xtest::xdotool("mousemove --window " + wid + " " + std::to_string(static_cast<int>((col + 0.5) * cw)) + " " +
                   std::to_string(static_cast<int>((row + 0.3) * ch)));
    pause_ms(300);
    xtest::xdotool("mousedown 1");  // held long enough for the editor to see it
    pause_ms(150);
    xtest::xdotool("mouseup 1");
    pause_ms(300);
  };
  click(10, 5);  // a pixel in Canvas row 4
  click(20, 8);  // one in row 7
  xtest::xdotool("key ctrl+z");
  pause_ms(300);
  xtest::xdotool("key ctrl+z");
  pause_ms(300);
  xtest::xdotool("key alt+z");  // the first pixel comes back
  pause_ms(500);

  // SIGTERM makes the editor write the picture to a rescue file.
  const std::string pid_text = test::read_text(dir + "/zeb.pid");
  ASSERT_FALSE(pid_text.empty());
  kill(std::stoi(pid_text), SIGTERM);
  reap(xterm);
  std::string rescue;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("zeb-rescue-", 0) == 0) rescue = test::read_text(e.path().string());
  ASSERT_FALSE(rescue.empty()) << "no rescue file: the picture did not change";
  // The file holds one row of text per picture row: the pixel drawn first is
  // on its fifth line, the one undone (row 7) nowhere.
  std::size_t line = 0, start = 0;
  std::string row4, row7;
  for (std::size_t i = 0; i <= rescue.size(); ++i)
    if (i == rescue.size() || rescue[i] == '\n') {
      if (line == 4) row4 = rescue.substr(start, i - start);
      if (line == 7) row7 = rescue.substr(start, i - start);
      ++line;
      start = i + 1;
    }
  EXPECT_TRUE(row4.find('\xDF') != std::string::npos || row4.find('\xDC') != std::string::npos) << rescue;
  EXPECT_EQ(row7.find_first_of("\xDF\xDC"), std::string::npos) << rescue;
  EXPECT_EQ(rescue.find('\xA3'), std::string::npos) << "Alt+Z typed u acute";
}

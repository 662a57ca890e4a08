// Undo and Redo typed in xterm, an independent terminal on a private X
// server: Ctrl+Z arrives as 1Ah, and Alt+Z as ESC z only once the editor has
// asked for it (xterm's default sends Alt+Z as an 8-bit character, which
// would be typed into the picture). Skipped without xterm, Xvfb or xdotool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "pc/sdl/xvfb.h"  // tests/pc/sdl
#include "support/idle.h"
#include "support/run.h"
#include "support/wait.h"

namespace {

// Waits up to 20 s for the child to end; kills it after that.
void reap(pid_t pid) {
  if (test::wait_until([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 20000)) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Waits until input sent to the xterm has gone through it to the editor and
// the editor has taken it: xdotool ends once the server has passed the
// input on, then xterm sleeps again (it has written what the input gave to
// the terminal), then the editor does (it has read and acted on it).
bool taken(pid_t xterm, pid_t editor) {
  return test::wait_idle(xterm, xterm) && test::wait_idle(editor, editor);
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
  const std::string pid_text = test::read_text(dir + "/zeb.pid");
  ASSERT_FALSE(pid_text.empty());
  const pid_t editor = std::stoi(pid_text);
  xtest::xdotool("windowfocus --sync " + wid);
  ASSERT_TRUE(taken(xterm, editor)) << "the editor did not settle after its start";
  double cw = 0, ch = 0;
  xtest::cell_size(wid, 80, 25, cw, ch);
  ASSERT_GT(cw, 0);
  auto click = [&](int col, int row) {
    xtest::xdotool("mousemove --window " + wid + " " + std::to_string(static_cast<int>((col + 0.5) * cw)) + " " +
                   std::to_string(static_cast<int>((row + 0.3) * ch)));
    taken(xterm, editor);
    xtest::xdotool("mousedown 1");  // held until the editor has seen it
    taken(xterm, editor);
    xtest::xdotool("mouseup 1");
    taken(xterm, editor);
  };
  click(10, 5);  // a pixel in Canvas row 4
  click(20, 8);  // one in row 7
  xtest::xdotool("key ctrl+z");
  taken(xterm, editor);
  xtest::xdotool("key ctrl+z");
  taken(xterm, editor);
  xtest::xdotool("key alt+z");  // the first pixel comes back
  taken(xterm, editor);

  // SIGTERM makes the editor write the picture to a rescue file.
  kill(editor, SIGTERM);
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

// Undo and Redo typed in xterm, an independent terminal on a private X
// server: Ctrl+Z arrives as 1Ah, and Alt+Z as ESC z only once the editor has
// asked for it (xterm's default sends Alt+Z as an 8-bit character, which
// would be typed into the picture). Skipped without xterm, Xvfb or xdotool.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "pc/sdl/xvfb.h"  // tests/pc/sdl
#include "support/idle.h"
#include "support/proc.h"
#include "support/run.h"
#include "support/wait.h"
#include "support/xterm.h"

namespace {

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
  test::Xterm xterm(dir, 80, 25, "",
                    std::string("echo $$ > zeb.pid; exec '") + ZEB_BINARY + "' --console=terminal");
  // The editor names the window once it runs.
  ASSERT_TRUE(xterm.find_window("untitled.ans")) << "the editor did not start in xterm";
  ASSERT_GT(xterm.cell_width(), 0);
  const std::string pid_text = test::read_text(dir + "/zeb.pid");
  ASSERT_FALSE(pid_text.empty());
  const pid_t editor = std::stoi(pid_text);
  ASSERT_TRUE(taken(xterm.pid(), editor)) << "the editor did not settle after its start";
  auto click = [&](int col, int row) {
    xterm.point(col, row, 0.3);
    taken(xterm.pid(), editor);
    xtest::xdotool("mousedown 1");  // held until the editor has seen it
    taken(xterm.pid(), editor);
    xtest::xdotool("mouseup 1");
    taken(xterm.pid(), editor);
  };
  click(10, 5);  // a pixel in Canvas row 4
  click(20, 8);  // one in row 7
  xtest::xdotool("key ctrl+z");
  taken(xterm.pid(), editor);
  xtest::xdotool("key ctrl+z");
  taken(xterm.pid(), editor);
  xtest::xdotool("key alt+z");  // the first pixel comes back
  taken(xterm.pid(), editor);

  // SIGTERM makes the editor write the picture to a rescue file.
  kill(editor, SIGTERM);
  const bool ended = test::wait_until([&] {
    const char state = test::proc_stat(editor).state;
    return state == '?' || state == 'Z';
  }, 20000);
  ASSERT_TRUE(ended) << "the editor still runs 20 s after SIGTERM";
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

// Undo and Redo typed in xterm, an independent terminal on a private X
// server: Ctrl+Z arrives as 1Ah, and Alt+Z as ESC z only once the editor has
// asked for it (xterm's default sends Alt+Z as an 8-bit character, which
// would be typed into the picture). Skipped without xterm, Xvfb or xdotool.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "pc/sdl/xvfb.h"  // tests/pc/sdl
#include "support/proc.h"
#include "support/run.h"
#include "support/wait.h"
#include "support/xterm.h"

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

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
  pause_ms(300);
  ASSERT_GT(xterm.cell_width(), 0);
  auto click = [&](int col, int row) {
    xterm.point(col, row, 0.3);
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
  const int editor = std::stoi(pid_text);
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

// The editor in tmux inside xterm, both at 80 x 24, as many people run it:
// a default xterm sends Alt as 8-bit meta, which tmux passes on as an
// accented letter, and will not grow. Keys and the mouse come from xdotool
// on a private X server; what the editor shows is read from tmux. Alt+I
// switches iCE colours, Ctrl+Y redoes, Esc asks to quit, and the colour row
// comes into view when the mouse reaches the last row. Skipped without
// xterm, tmux, Xvfb or xdotool.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pc/sdl/xvfb.h"  // tests/pc/sdl
#include "support/run.h"
#include "support/tmux.h"
#include "support/xterm.h"

namespace {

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
  // The pane goes first: its end kills the tmux server (which would outlive
  // the terminal), and with it xterm's tmux client and so xterm.
  std::optional<test::Xterm> xterm;
  test::TmuxPane pane("zeb-xterm-tmux");
  xterm.emplace(dir, 80, 24, "zeb-xterm-tmux",
                pane.new_session_command("tmux.conf", std::string(ZEB_BINARY) + " --console=terminal pic.ans"));
  ASSERT_TRUE(xterm->find_window("zeb-xterm-tmux")) << "xterm did not start";
  std::string got = pane.wait_for_text("pic.ans");
  ASSERT_TRUE(has(got, "pic.ans")) << got;
  EXPECT_EQ(pane.format("#{pane_width}x#{pane_height}"), "80x24");

  xtest::xdotool("key alt+i");
  got = pane.wait_for_text("iCE colours on");
  EXPECT_TRUE(has(got, "iCE colours on")) << "Alt+I\n" << got;
  xtest::xdotool("key q");
  pane.wait_for([](const std::string& s) { return !has(s, "iCE colours on"); });

  // A pixel drawn with the mouse (the press draws it; the button comes up
  // once it shows), undone, and redone with Ctrl+Y.
  ASSERT_GT(xterm->cell_width(), 0);
  auto drawn = [](const std::string& s) { return test::capture_row(s, 5).find("\xE2\x96") != std::string::npos; };
  xterm->point(10, 5);
  xtest::xdotool("mousedown 1");
  pane.wait_for(drawn);
  xtest::xdotool("mouseup 1");
  xterm->point(40, 12);
  ASSERT_TRUE(drawn(pane.wait_for(drawn))) << "the click drew nothing";
  xtest::xdotool("key ctrl+z");
  EXPECT_FALSE(drawn(pane.wait_for([&](const std::string& s) { return !drawn(s); }))) << "Ctrl+Z";
  xtest::xdotool("key ctrl+y");
  EXPECT_TRUE(drawn(pane.wait_for(drawn))) << "Ctrl+Y";

  // The mouse on the last row brings the colour row in.
  xterm->point(40, 23);
  EXPECT_TRUE(pane.wait_for_row(23, "\xE2\x96\x88\xE2\x96\x88")) << pane.capture();

  xtest::xdotool("key Escape");
  got = pane.wait_for_text("Save changes to pic.ans?", 5000);
  EXPECT_TRUE(has(got, "Save changes to pic.ans?")) << "Esc\n" << got;
}

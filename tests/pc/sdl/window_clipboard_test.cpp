// Copy in the window puts the marked text on the X clipboard, where another
// program (xclip) reads it while the editor runs.
#ifdef ZEB_HAVE_WINDOW
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "pc/sdl/editor_window.h"  // tests/pc/sdl
#include "support/current_dir.h"
#include "support/run.h"
#include "tools/select.h"

namespace {

using xtest::at;
using xtest::eventually;
using xtest::input_taken;

// Screen pixel of the middle of cell (col, row).
std::string cell(int col, int row) { return at(col * 8 + 4, row * 16 + 8); }

// A press at one cell, a move to another, the release there, each taken
// by the editor before the next.
void drag(const std::string& wid, int c0, int r0, int c1, int r1) {
  for (const std::string& step : {"mousemove --window " + wid + " " + cell(c0, r0), std::string("mousedown 1"),
                                  "mousemove --window " + wid + " " + cell(c1, r1), std::string("mouseup 1")}) {
    xtest::xdotool(step);
    input_taken();
  }
}

std::string read_x_clipboard() {
  std::string out;
  if (FILE* f = popen("timeout 5 xclip -o -selection clipboard 2>/dev/null", "r")) {
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
  }
  return out;
}

class WindowClipboard : public xtest::EditorWindowTest {};

}  // namespace

TEST_F(WindowClipboard, CopyReachesTheDesktopClipboard) {
  if (!xtest::have_program("xclip")) GTEST_SKIP() << "xclip is not installed";
  test::CurrentDir here(test::temp_dir());
  std::string got, got_after_cut;
  run([&](const std::string& wid) {
    xtest::xdotool("mousemove --window " + wid + " " + cell(60, 20));
    input_taken();
    xtest::xdotool("type --delay 20 'Hi there'");
    xtest::xdotool("key --delay 20 Return");
    xtest::xdotool("type --delay 20 'line 2'");
    eventually([] { return canvas_cell(5, 1)[0] == '2'; });
    drag(wid, 18, 0, 20, 7);  // Button1: Select
    eventually([] { return editor.button1_tool == select_tool; });
    drag(wid, 0, 1, 12, 2);   // two rows, blanks at their ends
    eventually([] { return selection.sel_left != -1; });
    drag(wid, 12, 0, 13, 3);  // Edit: Copy
    got = read_x_clipboard();
    drag(wid, 0, 2, 3, 2);    // "line"
    eventually([] { return selection.sel_left != -1; });
    drag(wid, 12, 0, 13, 2);  // Edit: Cut
    eventually([] { return canvas_cell(0, 1)[0] == ' '; });
    got_after_cut = read_x_clipboard();
  });
  EXPECT_EQ(got, "Hi there\nline 2\n");
  EXPECT_EQ(got_after_cut, "line\n");
}
#endif

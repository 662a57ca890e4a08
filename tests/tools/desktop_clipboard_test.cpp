// Copy and Cut give the marked cells to the desktop's clipboard as UTF-8
// text: a line a row, the blanks at the ends of the lines dropped. The
// scripted front end writes what it was given with "clipboard FILE".
#include <gtest/gtest.h>

#include <string>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "support/run.h"
#include "ui/ui_script.h"

using uitest::choose;

namespace {

constexpr int EDIT_TITLE = 12, CUT_ROW = 2, COPY_ROW = 3;

void put(int col, int row, std::uint8_t ch) {
  canvas_cell(col, row)[0] = ch;
  canvas_cell(col, row)[1] = 0x0F;
}

// Button1 Select, a drag over screen cells (c0, r0)-(c1, r1), then an Edit
// item, then the clipboard's text into path.
std::string mark_and(int c0, int r0, int c1, int r1, int item, const std::string& path) {
  return "poll 10\n" + choose(18, 20, 7) + uitest::press(c0, r0) + uitest::at(c1, r1) + uitest::release() +
         choose(EDIT_TITLE, 13, item) + "clipboard " + path + "\npoll 2\n";
}

}  // namespace

TEST(DesktopClipboard, CopyGivesTheTextOfTheMarkedCells) {
  const std::string d = test::temp_dir();
  test::Hooks hooks;
  hooks.after_start = [] {
    const char* row0 = "Hi there";
    for (int c = 0; row0[c]; ++c) put(c, 0, static_cast<std::uint8_t>(row0[c]));
    put(0, 1, 0xDB);  // █
    put(1, 1, 0x01);  // ☺
    put(2, 1, 0x00);  // shown blank, like 0xFF and the space
    put(3, 1, 'x');
    put(4, 1, 0xFF);
    redraw_screen();
  };
  ASSERT_EQ(test::play_hooked(mark_and(0, 1, 20, 3, COPY_ROW, d + "/copy"), hooks), test::Ended::script);
  EXPECT_EQ(test::read_text(d + "/copy"), "Hi there\n\xe2\x96\x88\xe2\x98\xba x\n\n");
  EXPECT_EQ(canvas_cell(0, 0)[0], 'H');  // Copy leaves the picture
}

TEST(DesktopClipboard, CutGivesTheTextBeforeItBlanksTheCells) {
  const std::string d = test::temp_dir();
  test::Hooks hooks;
  hooks.after_start = [] {
    for (int c = 0; c < 5; ++c) put(c, 0, static_cast<std::uint8_t>("abcde"[c]));
    redraw_screen();
  };
  ASSERT_EQ(test::play_hooked(mark_and(1, 1, 3, 1, CUT_ROW, d + "/cut"), hooks), test::Ended::script);
  EXPECT_EQ(test::read_text(d + "/cut"), "bcd\n");
  EXPECT_EQ(canvas_cell(1, 0)[0], ' ');
  EXPECT_EQ(canvas_cell(4, 0)[0], 'e');
}

TEST(DesktopClipboard, CopyWithTheViewShiftedGivesTheShownColumns) {
  const std::string d = test::temp_dir();
  test::Hooks hooks;
  hooks.after_start = [] {
    put(0, 0, 'a');  // hidden once the view shows columns 2-80
    put(1, 0, 'b');
    put(79, 0, 'z');
    shift_view_to(1);
  };
  ASSERT_EQ(test::play_hooked(mark_and(0, 1, 78, 1, COPY_ROW, d + "/copy"), hooks), test::Ended::script);
  EXPECT_EQ(test::read_text(d + "/copy"), "b" + std::string(77, ' ') + "z\n");
}

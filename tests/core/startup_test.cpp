// The start-up screen and the scroll bar, driven through a script.
#include <gtest/gtest.h>

#include "core/canvas.h"
#include "pc/machine.h"
#include "support/run.h"

TEST(StartUp, ScreenAfterStartUp) {
  std::string dir = test::temp_dir();
  ASSERT_EQ(test::play("poll 20\nsnap " + dir + "/s.bin\npoll 5\n"), test::Ended::script);
  auto snap = test::read_file(dir + "/s.bin");
  ASSERT_EQ(snap.size(), 4000u);
  auto at = [&](int c, int r) { return snap[r * 160 + c * 2]; };
  auto attr = [&](int c, int r) { return snap[r * 160 + c * 2 + 1]; };
  // Colour row: colour k in columns 5k..5k+4.
  for (int c = 0; c < 80; ++c) {
    EXPECT_EQ(at(c, 24), 0xDB);
    EXPECT_EQ(attr(c, 24), c / 5);
  }
  // Blank edit area, except the pointer at the top left (row 0/1, col 0/1).
  for (int r = 2; r <= 22; ++r)
    for (int c = 0; c <= 78; ++c) {
      EXPECT_EQ(at(c, r), 0x20);
      EXPECT_EQ(attr(c, r), 0x0F);
    }
  // Scroll bar: thumb on row 1.
  EXPECT_EQ(at(79, 1), 0xDB);
  for (int r = 2; r <= 22; ++r) EXPECT_EQ(at(79, r), 0x20);
  for (int r = 1; r <= 22; ++r) EXPECT_EQ(attr(79, r), 0x5F);
  std::string name;
  for (int c = 67; c < 79; ++c) {
    name.push_back(static_cast<char>(at(c, 0)));
    EXPECT_EQ(attr(c, 0), 0x1F);
  }
  EXPECT_EQ(name, "untitled.ans");
}

TEST(StartUp, EmptyScriptEndsWithStatusZero) { EXPECT_EQ(test::play("# nothing\n"), test::Ended::script); }

TEST(ScrollBar, DragMovesThumbAndView) {
  std::string dir = test::temp_dir();
  ASSERT_EQ(test::play("poll 10\nto 636 16\npoll 10\nbuttons 1\npoll 10\n"
                       "to 636 367\npoll 20\nbuttons 0\npoll 20\nto 300 200\npoll 20\nsnap " + dir + "/s.bin\npoll 2\n"),
            test::Ended::script);
  EXPECT_EQ(canvas.view_top, 378);
  auto snap = test::read_file(dir + "/s.bin");
  ASSERT_EQ(snap.size(), 4000u);
  EXPECT_EQ(snap[22 * 160 + 79 * 2], 0xDB);
  EXPECT_EQ(snap[1 * 160 + 79 * 2], 0x20);
}

// Pixel row under the pointer -> view_top after a press on the scroll bar.
TEST(ScrollBar, PositionTable) {
  struct Case {
    int y;
    int view_top;
  } cases[] = {{16, 0}, {31, 16}, {200, 202}, {367, 378}};
  for (const Case& c : cases) {
    ASSERT_EQ(test::play("poll 5\nto 636 " + std::to_string(c.y) + "\npoll 5\nbuttons 1\npoll 20\n"), test::Ended::script);
    EXPECT_EQ(canvas.view_top, c.view_top) << "y " << c.y;
  }
}

TEST(ScrollBar, DragUpOntoMenuBarGivesZero) {
  ASSERT_EQ(test::play("poll 5\nto 636 200\npoll 5\nbuttons 1\npoll 20\nto 636 0\npoll 20\n"), test::Ended::script);
  EXPECT_EQ(canvas.view_top, 0);
}

TEST(ScrollBar, RightPressDoesNothing) {
  ASSERT_EQ(test::play("poll 5\nto 636 200\npoll 5\nbuttons 2\npoll 20\n"), test::Ended::script);
  EXPECT_EQ(canvas.view_top, 0);
}

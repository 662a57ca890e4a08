// The main loop's quit question and the scroll drag's effect on Shade Select,
// driven through scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "pc/headless/headless.h"
#include "pc/machine.h"
#include "support/run.h"
#include "tools/draw.h"
#include "tools/fill.h"
#include "tools/select.h"
#include "ui/ui_script.h"

namespace {

std::string at(int col, int row) {
  return "to " + std::to_string(col * 8 + 4) + " " + std::to_string(row * 16 + 8) + "\npoll 30\n";
}
std::string click(int col, int row, int buttons) {
  return at(col, row) + "buttons " + std::to_string(buttons) + "\npoll 40\nbuttons 0\npoll 40\n";
}
// Press on a menu title, drag onto an item, release.
std::string choose(int title_col, int col, int row) {
  return at(title_col, 0) + "buttons 1\npoll 40\n" + at(col, row) + "buttons 0\npoll 40\n";
}

}  // namespace

// Esc, then no: the picture, the view, the bound tools and the screen are as
// they were, and the loop goes on (a key typed afterwards is typed). The
// answer may come from a key or from a press anywhere off "[YES]", also a
// press inside the edit area, which draws nothing. The text typed is saved
// first (Ctrl+S): over changes no file holds another question is asked.
TEST(QuitQuestion, NoLeavesEverythingAsItWas) {
  struct Case {
    const char* what;
    std::string answer;
  } cases[] = {
      {"n", "key n\npoll 40\n"},
      {"Enter", "key Enter\npoll 40\n"},
      {"left press off [YES]", click(36, 11, 1) + at(60, 20)},
      {"right press in the edit area", click(10, 11, 2) + at(60, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::WorkDir wd;
    const std::string d = test::temp_dir();
    std::string script = "poll 20\n" + choose(18, 20, 3) +  // Button1: Line
                         choose(27, 30, 4) +                // Button2: Box
                         "type abc\npoll 100\nkey 0x1F13\npoll 40\n" + click(79, 6, 1) + at(60, 20) + "poll 20\nsnap " + d +
                         "/before\npoll 2\nkey Esc\npoll 40\nsnap " + d + "/question\npoll 2\n" + c.answer +
                         "poll 20\nsnap " + d + "/after\npoll 2\n";
    ASSERT_EQ(test::play(script), test::Ended::script);
    const std::vector<std::uint8_t> before = test::read_file(d + "/before");
    const std::vector<std::uint8_t> question = test::read_file(d + "/question");
    const std::vector<std::uint8_t> after = test::read_file(d + "/after");
    ASSERT_EQ(before.size(), 4000u);
    ASSERT_EQ(after.size(), 4000u);
    ASSERT_EQ(question.size(), 4000u);
    std::string asked;
    for (int col = 1; col <= 35; ++col) asked.push_back(static_cast<char>(question[11 * 160 + col * 2]));
    EXPECT_EQ(asked, " Are you sure you wish to quit ZEB?");
    EXPECT_EQ(after, before);
    EXPECT_EQ(editor.quit_requested, 0);
    EXPECT_EQ(editor.button1_tool, &line_tool);
    EXPECT_EQ(editor.button2_tool, &box_tool);
    const int view = canvas.view_top;
    EXPECT_EQ(view, (6 * 16 + 8 - 16) * 370 / 336);
    for (int r = 0; r < CANVAS_ROWS; ++r)
      for (int col = 0; col < CANVAS_COLS; ++col) {
        const std::uint8_t* cell = canvas_cell(col, r);
        const std::uint8_t want = r == 0 && col < 3 ? static_cast<std::uint8_t>("abc"[col]) : 0x20;
        ASSERT_EQ(cell[0], want) << col << "," << r;
        ASSERT_EQ(cell[1], 0x0F) << col << "," << r;
      }
  }
  // The loop still runs: a key typed after the answer is typed.
  ASSERT_EQ(test::play("poll 20\nkey Esc\npoll 40\nkey n\npoll 40\nkey x\npoll 40\n"), test::Ended::script);
  EXPECT_EQ(editor.quit_requested, 0);
  EXPECT_EQ(canvas_cell(0, 0)[0], 'x');
}

namespace {

// Runs start-up, puts a Shade Select region over the top left cells of the
// edit area, then runs the main loop on the script.
void run_with_shade(const std::string& script) {
  test::Hooks hooks;
  hooks.after_start = [] {
    shade.shade_active = 1;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) shade.shade_cover[r * 80 + c] = 4;
    redraw_screen();
  };
  ASSERT_EQ(test::play_hooked(script, hooks), test::Ended::script);
}

}  // namespace

// A drag that moves the view at least once ends Shade Select, even when it
// ends where it started; one that never moves it leaves the region in force.
TEST(ScrollDrag, EndsShadeSelectOnlyWhenTheViewMoves) {
  struct Case {
    const char* what;
    std::string drag;
    int view_top;
    int shade_active;
  } cases[] = {
      {"down and back to the top", "to 636 16\npoll 10\nbuttons 1\npoll 20\nto 636 200\npoll 20\nto 636 16\npoll 20\n",
       0, 0},
      {"along the top without moving the view", "to 636 16\npoll 10\nbuttons 1\npoll 20\nto 636 0\npoll 20\nto 636 10\npoll 20\n",
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_with_shade("poll 10\n" + c.drag + "buttons 0\npoll 20\nto 300 200\npoll 20\n");
    EXPECT_EQ(canvas.view_top, c.view_top);
    EXPECT_EQ(shade.shade_active, c.shade_active);
    // Outside the region the screen shows complementary colours while the
    // region is in force, the true ones once it has ended.
    EXPECT_EQ(test::screen_attr(40, 5), c.shade_active ? 0x70 : 0x0F);
  }
}

namespace {

int g_ignored_presses = 0;
void ignore_press() { ++g_ignored_presses; }

}  // namespace

// The undo snapshot and the repaint come before every tool call, so a press
// that the tool ignores still removes a marked selection and its marking.
TEST(MainLoop, PressThatTheToolIgnoresRemovesTheSelection) {
  g_ignored_presses = 0;
  ASSERT_EQ(test::play_with_tools("poll 10\n" + at(2, 3) + "buttons 1\npoll 30\n" + at(6, 5) +
                                      "buttons 0\npoll 30\n" + at(60, 20) + "poll 10\n",
                                  select_tool, ignore_press),
            test::Ended::script);
  ASSERT_EQ(selection.sel_left, 2);
  ASSERT_EQ(test::screen_attr(4, 4), 0x70);
  ASSERT_EQ(test::play_with_tools("poll 10\n" + at(2, 3) + "buttons 1\npoll 30\n" + at(6, 5) +
                                      "buttons 0\npoll 30\n" + click(40, 15, 2) + at(60, 20) + "poll 10\n",
                                  select_tool, ignore_press),
            test::Ended::script);
  EXPECT_GT(g_ignored_presses, 0);
  EXPECT_EQ(selection.sel_left, -1);
  EXPECT_EQ(selection.sel_bottom, -1);
  for (int r = 3; r <= 5; ++r)
    for (int c = 2; c <= 6; ++c) EXPECT_EQ(test::screen_attr(c, r), 0x0F) << c << "," << r;
}

// The scroll bar drag with the drawn pointer shown over a picture: every
// screen seen during and after the drag shows the four pointer pieces at the
// pointer and, everywhere else, exactly the Canvas rows of some view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "pc/headless/headless.h"
#include "pc/machine.h"
#include "platform/console.h"
#include "support/run.h"

namespace {

std::uint8_t pattern_char(int col, int canvas_row) {
  return static_cast<std::uint8_t>('0' + (canvas_row * 7 + col) % 75);
}
std::uint8_t pattern_attr(int col, int canvas_row) {
  return static_cast<std::uint8_t>(((canvas_row % 7 + 1) << 4) | ((col + canvas_row) % 16));
}

// Runs the main loop on a script over a patterned picture.
void run_on_pattern(const std::string& script) {
  test::Hooks hooks;
  hooks.after_start = [] {
    for (int r = 0; r < CANVAS_ROWS; ++r)
      for (int c = 0; c < CANVAS_COLS; ++c) {
        canvas_cell(c, r)[0] = pattern_char(c, r);
        canvas_cell(c, r)[1] = pattern_attr(c, r);
      }
    redraw_screen();
  };
  ASSERT_EQ(test::play_hooked(script, hooks), test::Ended::script);
}

// Checks that the screen holds the pointer pieces exactly at the on-screen
// cells of the 2 x 2 block at (col, row), and no piece anywhere else.
void expect_pieces_only_at(const std::uint8_t* text, int col, int row, const std::string& what) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      int dc = c - col, dr = r - row;
      bool in_block = dc >= 0 && dc <= 1 && dr >= 0 && dr <= 1;
      int ch = text[r * 160 + c * 2];
      if (in_block)
        EXPECT_EQ(ch, 204 + dc + 2 * dr) << what << " cell " << c << "," << r;
      else
        EXPECT_FALSE(ch >= 204 && ch <= 207) << what << " stale piece at " << c << "," << r;
    }
}

// The view whose rows the edit area shows, apart from the cells in the
// 2 x 2 block at (pc_, pr); -1 when no view matches.
int shown_view(const std::uint8_t* text, int pc_, int pr) {
  for (int v = 0; v <= MAX_VIEW_TOP; ++v) {
    bool ok = true;
    for (int r = 1; r <= EDIT_ROWS && ok; ++r)
      for (int c = 0; c <= EDIT_LAST_COL && ok; ++c) {
        if (c - pc_ >= 0 && c - pc_ <= 1 && r - pr >= 0 && r - pr <= 1) continue;
        ok = text[r * 160 + c * 2] == pattern_char(c, v + r - 1) &&
             text[r * 160 + c * 2 + 1] == pattern_attr(c, v + r - 1);
      }
    if (ok) return v;
  }
  return -1;
}

TEST(ScrollDragWithPointer, LeavesNoPieceOrStaleCell) {
  std::string dir = test::temp_dir();
  std::string script = "poll 5\nto 636 16\npoll 5\nbuttons 1\npoll 5\n";
  // Down in uneven steps, back up, to the bottom, then away from the bar.
  // Each snap is taken once the drag waits for the mouse again.
  const int moves[] = {37, 5, 100, -60, 1, 16, 200, 300};
  int y = 16;
  std::vector<int> ys;
  for (int i = 0; i < 8; ++i) {
    script += "move 0 " + std::to_string(moves[i]) + "\npoll 40\nsnap " + dir + "/d" +
              std::to_string(i) + ".bin\npoll 3\n";
    y = std::min(399, std::max(0, y + moves[i]));
    ys.push_back(y);
  }
  script += "buttons 0\npoll 10\nmove -300 -150\npoll 40\nsnap " + dir + "/end.bin\npoll 3\n";
  run_on_pattern(script);

  EXPECT_EQ(canvas.view_top, MAX_VIEW_TOP);
  EXPECT_EQ(pointer.x, 336);
  EXPECT_EQ(pointer.y, 249);
  std::vector<std::string> snaps;
  for (int i = 0; i < 8; ++i) snaps.push_back(dir + "/d" + std::to_string(i) + ".bin");
  snaps.push_back(dir + "/end.bin");
  ys.push_back(249);
  int views_seen = 0, last_view = -1;
  for (std::size_t i = 0; i < snaps.size(); ++i) {
    const std::string& path = snaps[i];
    std::vector<std::uint8_t> s = test::read_file(path);
    ASSERT_EQ(s.size(), 4000u) << path;
    int pcol = i + 1 < snaps.size() ? 79 : 42, prow = ys[i] / 16;
    expect_pieces_only_at(s.data(), pcol, prow, path);
    int v = shown_view(s.data(), pcol, prow);
    EXPECT_GE(v, 0) << path << ": the edit area shows no single view";
    if (i + 1 < snaps.size()) {
      int t = std::min(MAX_VIEW_TOP, std::max(0, (ys[i] - 16) * 370 / 336));
      EXPECT_EQ(v, t) << path;
    }
    if (v != last_view) ++views_seen;
    last_view = v;
    // The scroll bar shows one thumb, where the view puts it.
    int thumb = 21 * v / 370 + 1;
    for (int r = 1; r <= EDIT_ROWS; ++r) {
      if (pcol == 79 && (r == prow || r == prow + 1)) continue;
      EXPECT_EQ(s[r * 160 + 79 * 2], r == thumb ? 0xDB : 0x20) << path << " row " << r;
      EXPECT_EQ(s[r * 160 + 79 * 2 + 1], 0x5F) << path << " row " << r;
    }
  }
  EXPECT_GE(views_seen, 5);

  // At the end, without the pointer, the screen is exactly a fresh repaint.
  mouse_call(MOUSE_HIDE);
  std::uint8_t after[4000];
  std::memcpy(after, pc::machine.text, sizeof after);
  redraw_screen();
  EXPECT_EQ(std::memcmp(after, pc::machine.text, sizeof after), 0);
}

}  // namespace

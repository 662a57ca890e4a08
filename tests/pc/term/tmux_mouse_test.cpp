// The mouse in a real terminal that reports character cells only (tmux):
// quick clicks whose press and release come in one read, block pixels in
// every half of a cell, the scroll bar's ends and the wheel.
#include <gtest/gtest.h>

#include <string>

#include "support/editor_pane.h"
#include "support/run.h"
#include "support/tmux.h"
#include "support/wait.h"

namespace {

using Editor = test::EditorPane;

#define REQUIRE_TMUX() \
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)"

// The current colour shows as the palette row's foreground: read it back as
// the SGR of the row's first cell.
int palette_foreground(test::TmuxPane& pane) {
  const std::string e = pane.capture_colours(23);
  static const int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = -1;
  for (std::size_t i = 0; i < e.size();) {
    if (e[i] == '\x1b' && i + 1 < e.size() && e[i + 1] == '[') {
      std::size_t end = e.find('m', i);
      if (end == std::string::npos) break;
      std::string p = e.substr(i + 2, end - i - 2);
      std::size_t pos = 0;
      do {
        int v = std::atoi(p.c_str() + pos);
        if (v == 0) fg = -1;
        if (v >= 30 && v <= 37) fg = pc_of_ansi[v - 30];
        if (v >= 90 && v <= 97) fg = 8 + pc_of_ansi[v - 90];
        pos = p.find(';', pos);
        if (pos != std::string::npos) ++pos;
      } while (pos != std::string::npos);
      i = end + 1;
      continue;
    }
    return fg;  // the first character cell
  }
  return fg;
}

// Each click's motion, press and release go to the editor in one write, so
// the editor reads them at once: every colour takes, coming from the edit
// area, with and without a motion report before the press.
TEST(TermMouse, QuickClicksOnTheColourRowAllTake) {
  REQUIRE_TMUX();
  Editor pane("zeb-term-clicks", 80, 25);
  ASSERT_TRUE(pane.started()) << pane.capture();
  // Black cannot be read back (a black foreground on black shows nothing).
  const int order[16] = {9, 2, 14, 5, 12, 1, 7, 10, 3, 15, 6, 11, 4, 13, 8, 2};
  int took = 0;
  for (int k = 0; k < 16; ++k) {
    const int c = order[k];
    const int col = c * 5 + 2;
    std::string bytes = Editor::report(35, 30 + k, 10);  // into the edit area first
    ASSERT_TRUE(pane.feed(bytes));
    bytes = (k % 2 ? Editor::report(35, col, 24) : std::string()) + Editor::report(0, col, 24) +
            Editor::report(0, col, 24, true);
    pane.send_bytes(bytes);
    int fg = -1;
    test::wait_until([&] { return (fg = palette_foreground(pane)) == c; });
    took += fg == c;
    EXPECT_EQ(fg, c) << "click " << k << " on colour " << c << (k % 2 ? " after a motion report" : "");
  }
  EXPECT_EQ(took, 16);
}

// Without pixel reports the pointer stands in the half of the cell it came
// in by: the mouse alone draws all four half blocks.
TEST(TermMouse, EveryHalfOfACellIsReachable) {
  REQUIRE_TMUX();
  Editor pane("zeb-term-halves", 80, 25);
  ASSERT_TRUE(pane.started()) << pane.capture();
  auto send = [&](const std::string& b) { ASSERT_TRUE(pane.feed(b)); };
  // Upper half: a click that came down into (10, 5).
  send(Editor::report(35, 10, 4));
  send(Editor::report(35, 10, 5));
  send(Editor::report(0, 10, 5) + Editor::report(0, 10, 5, true));
  // Lower half: came up into (20, 5).
  send(Editor::report(35, 20, 6));
  send(Editor::report(35, 20, 5));
  send(Editor::report(0, 20, 5) + Editor::report(0, 20, 5, true));
  // Left half: came down and in from the left to (30, 5), dragged down a row.
  send(Editor::report(35, 29, 4));
  send(Editor::report(35, 30, 5));
  send(Editor::report(0, 30, 5));
  send(Editor::report(32, 30, 6));
  send(Editor::report(0, 30, 6, true));
  // Right half: likewise from the right at (40, 5).
  send(Editor::report(35, 41, 4));
  send(Editor::report(35, 40, 5));
  send(Editor::report(0, 40, 5));
  send(Editor::report(32, 40, 6));
  send(Editor::report(0, 40, 6, true));
  send(Editor::report(35, 70, 15));  // the pointer away
  const std::string want[4] = {"\u2580", "\u2584", "\u258c", "\u2590"};
  std::string line;
  test::wait_until([&] { return (line = pane.row(5)).find(want[3]) != std::string::npos; }, 15000, 50);
  // Each at its own cell: columns 10, 20, 30 and 40.
  auto cell = [&](int col) {
    // Columns of the capture are characters; the line is UTF-8.
    int c = 0;
    for (std::size_t i = 0; i < line.size();) {
      const auto b = static_cast<unsigned char>(line[i]);
      const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (c == col) return line.substr(i, len);
      ++c;
      i += len;
    }
    return std::string();
  };
  EXPECT_EQ(cell(10), want[0]) << line;
  EXPECT_EQ(cell(20), want[1]) << line;
  EXPECT_EQ(cell(30), want[2]) << line;
  EXPECT_EQ(cell(40), want[3]) << line;
}

// The picture row under the pointer, as the status line shows it; -1 when
// it cannot be read.
int status_row(Editor& pane) {
  const std::string top = pane.row(0);
  const std::size_t comma = top.find(',', top.find("]  "));
  if (comma == std::string::npos) return -1;
  return std::atoi(top.c_str() + comma + 1);
}

// Waits until the status line shows picture row want under the pointer;
// returns the last row read.
int wait_status_row(Editor& pane, int want) {
  int got = -1;
  test::wait_until([&] { return (got = status_row(pane)) == want; });
  return got;
}

// The scroll bar's first cell, reached from above, shows the top of the
// picture (view 0); its last, reached from below, the end (view 378).
TEST(TermMouse, ScrollBarEndsReachTheEnds) {
  REQUIRE_TMUX();
  Editor pane("zeb-term-scrollbar", 80, 25);
  ASSERT_TRUE(pane.started()) << pane.capture();
  auto send = [&](const std::string& b) { ASSERT_TRUE(pane.feed(b)); };
  // Somewhere in the middle first: PgDn three times.
  send(Editor::report(35, 40, 10));
  send("\x1b[6~\x1b[6~\x1b[6~");
  EXPECT_EQ(wait_status_row(pane, 66 + 10), 66 + 10);
  // The last cell (row 22) from below.
  send(Editor::report(35, 79, 23));
  send(Editor::report(35, 79, 22));
  send(Editor::report(0, 79, 22) + Editor::report(0, 79, 22, true));
  send(Editor::report(35, 40, 22));
  EXPECT_EQ(wait_status_row(pane, 378 + 22), 378 + 22) << "view 378";
  // The first cell (row 1) from above.
  send(Editor::report(35, 79, 0));
  send(Editor::report(35, 79, 1));
  send(Editor::report(0, 79, 1) + Editor::report(0, 79, 1, true));
  send(Editor::report(35, 40, 1));
  EXPECT_EQ(wait_status_row(pane, 1), 1) << "view 0";
  // The wheel, towards the user: 3 rows a step.
  send("\x1b[<65;41;2M\x1b[<65;41;2M");
  EXPECT_EQ(wait_status_row(pane, 7), 7) << "two wheel steps";
}

}  // namespace

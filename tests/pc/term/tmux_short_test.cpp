// The editor in a tmux pane of 80 x 24, one row short of the screen: the
// view pans as the mouse reaches its first or last row, so a user reaches
// every row without resizing: draws on the first and the last edit row,
// picks every colour of the colour row and a brush of the palette row,
// opens a menu and saves. With COLORTERM=truecolor the colours reach tmux
// as the VGA's own RGB values.
#include <gtest/gtest.h>

#include <string>

#include "support/editor_pane.h"
#include "support/run.h"
#include "support/wait.h"

namespace {

#define REQUIRE_TMUX() \
  if (!test::have_tmux()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps.sh installs it)"

// The VGA's 16 text colours in 8-bit RGB, as a VGA card shows them.
const char* const kVga[16] = {"0;0;0",     "0;0;170",    "0;170;0",    "0;170;170",
                              "170;0;0",   "170;0;170",  "170;85;0",   "170;170;170",
                              "85;85;85",  "85;85;255",  "85;255;85",  "85;255;255",
                              "255;85;85", "255;85;255", "255;255;85", "255;255;255"};

// The editor on pic.ans in dir, in a pane one row short.
class ShortPane : public test::EditorPane {
 public:
  explicit ShortPane(const std::string& dir)
      : EditorPane("zeb-term-short", 80, 24, "pic.ans", dir, "COLORTERM=truecolor") {}

  // A mouse move as a terminal reports it, at a 0-based cell.
  void move(int col, int row) { EXPECT_TRUE(feed(report(35, col, row))); }
  void click(int col, int row, int button = 0) { EXPECT_TRUE(EditorPane::click(col, row, button)); }
  // Waits until terminal row `row` holds text.
  bool row_shows(int row, const std::string& text) { return wait_for_row(row, text); }
};

}  // namespace

TEST(TermShort, EveryRowReachableIn80x24) {
  REQUIRE_TMUX();
  const std::string dir = test::temp_dir();
  ShortPane pane(dir);
  // At start the view shows screen rows 0-23: the menu bar, no colour row.
  ASSERT_TRUE(pane.row_shows(0, "pic.ans")) << pane.capture();
  ASSERT_TRUE(pane.row_shows(23, "\xE2\x96\x84\xE2\x96\x8C"));  // the palette row's first characters

  // A pixel on the first edit row and one on the last (screen rows 1, 22).
  pane.click(10, 1);
  ASSERT_TRUE(pane.row_shows(1, "\xE2\x96")) << pane.capture();
  pane.click(20, 22);
  EXPECT_TRUE(pane.row_shows(22, "\xE2\x96")) << pane.capture();

  // The mouse on the last row pans the view: the colour row comes in.
  pane.move(40, 23);
  ASSERT_TRUE(pane.row_shows(23, "\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88")) << pane.capture();
  EXPECT_TRUE(pane.row_shows(22, "\xE2\x96\x84\xE2\x96\x8C")) << "the palette row one up";
  // Every colour of the colour row: the palette row takes it as its
  // foreground, in the VGA's RGB, over a blue background (right button);
  // blue itself shows as the background alone.
  pane.click(1 * 5 + 2, 23, 2);
  for (int k = 0; k < 16; ++k) {
    pane.click(k * 5 + 2, 23);
    const std::string want = std::string(k == 1 ? "48;2;" : "38;2;") + kVga[k];
    test::wait_until([&] { return pane.capture_colours(22).find(want) != std::string::npos; });
    EXPECT_NE(pane.capture_colours(22).find(want), std::string::npos) << "colour " << k;
  }
  // Brown as the background (right button), then red as the pen and the
  // full block brush from the palette row.
  pane.click(6 * 5 + 2, 23, 2);
  pane.click(4 * 5 + 2, 23);
  pane.click(30, 22);

  // Back up: the mouse on the first row brings the menu bar in; a full
  // block goes on edit row 5, and File, Save writes the picture.
  pane.move(40, 0);
  ASSERT_TRUE(pane.row_shows(0, "File")) << pane.capture();
  pane.click(40, 5);
  EXPECT_TRUE(pane.row_shows(5, "\xE2\x96\x88")) << pane.capture();
  EXPECT_NE(pane.capture_colours(23).find("48;2;170;85;0"), std::string::npos) << "the palette row on brown, not olive";
  pane.send_bytes("\x1b[<35;8;1M\x1b[<0;8;1M");
  ASSERT_TRUE(pane.row_shows(3, "Save"));
  pane.send_bytes("\x1b[<32;8;4M\x1b[<0;8;4m");
  std::string saved;
  test::wait_until([&] { return (saved = test::read_text(dir + "/pic.ans")).find("\xDB") != std::string::npos; },
                   10000);
  ASSERT_NE(saved.find("\xDB"), std::string::npos) << "nothing saved";
  EXPECT_NE(saved.find("31m"), std::string::npos) << "red, as the PC's code";
}

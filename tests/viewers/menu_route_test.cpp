// The viewers and the clipboard reached the way the user reaches them: from
// the menu bar, in scripted runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "pc/machine.h"
#include "platform/save_area.h"
#include "support/run.h"
#include "tools/clipboard.h"
#include "tools/fill.h"
#include "tools/select.h"
#include "viewers/harness.h"
#include "viewers/help.h"
#include "viewers/overview.h"

namespace {

// Pixel position of the middle of screen cell (col, row).
std::string at(int col, int row) { return std::to_string(col * 8 + 4) + " " + std::to_string(row * 16 + 8); }

// Press on a title of the menu bar and release on an item row (0: the title).
std::string menu(int title_col, int item_row, int item_col = -1) {
  if (item_col < 0) item_col = title_col;
  return "to " + at(title_col, 0) + "\npoll 10\nbuttons 1\npoll 10\nto " + at(item_col, item_row) +
         "\npoll 10\nbuttons 0\npoll 100\n";
}

void set_cell(int col, int row, std::uint8_t ch, std::uint8_t attr) {
  canvas_cell(col, row)[0] = ch;
  canvas_cell(col, row)[1] = attr;
}

constexpr int EDIT = 13, VGA_VIEW = 38, HELP = 47;
constexpr int UNDO = 1, CUT = 2, COPY = 3, PASTE = 4, IMPOSE = 5;

}  // namespace

TEST(MenuRoute, VgaViewShowsThePictureAndReturns) {
  std::string dir = test::temp_dir();
  viewers_test::Hooks hooks;
  hooks.after_start = [] {
    set_cell(5, 3, 0xDB, 0x1E);
    set_cell(40, 250, 0xB1, 0x14);
  };
  std::string script = "poll 10\n" + menu(VGA_VIEW, 0) + "poll 2000\nsnap " + dir + "/v\nkey Enter\npoll 40\nsnap " +
                       dir + "/t\npoll 5\n";
  ASSERT_EQ(viewers_test::run_script(script, hooks), test::Ended::script);
  auto v = test::read_file(dir + "/v");
  ASSERT_EQ(v.size(), 64768u);
  auto rgb = [&](int x, int y) {
    int i = v[y * 320 + x];
    return std::vector<int>{v[64000 + 3 * i], v[64001 + 3 * i], v[64002 + 3 * i]};
  };
  EXPECT_EQ(rgb(5, 6), (std::vector<int>{63, 63, 21}));
  EXPECT_EQ(rgb(5, 7), (std::vector<int>{63, 63, 21}));
  EXPECT_EQ(rgb(200, 100), (std::vector<int>{21, 0, 21}));  // row 250: strip 2, y 2 * 50
  EXPECT_EQ(rgb(200, 101), (std::vector<int>{21, 0, 21}));
  EXPECT_EQ(rgb(6, 6), (std::vector<int>{0, 0, 0}));
  auto t = test::read_file(dir + "/t");
  ASSERT_EQ(t.size(), 4000u);  // text mode again, the editor's screen back
  EXPECT_EQ(t[4 * 160 + 5 * 2], 0xDB);
  EXPECT_EQ(t[4 * 160 + 5 * 2 + 1], 0x1E);
  EXPECT_EQ(t[0 * 160 + 36 * 2], 'V');
  EXPECT_EQ(pc::machine.key_count, 0);  // Enter was taken by the view
}

// Without a help file beside the program or in the share directory (a
// directory or a pipe of that name does not count, and the pipe must not
// hang the viewer), the message waits for a key on row 12; then the screen
// is as before.
TEST(MenuRoute, HelpFileMissing) {
  for (bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "a pipe" : "a directory");
    std::string dir = test::temp_dir();
    if (pipe)
      ASSERT_EQ(mkfifo((dir + "/zeb4doc.bin").c_str(), 0600), 0);
    else
      std::filesystem::create_directory(dir + "/zeb4doc.bin");
    viewers_test::Hooks hooks;
    hooks.after_reset = [] { std::strcpy(help.share_dir, "/nonexistent"); };
    std::string script = "poll 10\nsnap " + dir + "/before\n" + menu(HELP, 0) + "poll 20\nsnap " + dir +
                         "/msg\nkey Space\npoll 30\nsnap " + dir + "/after\npoll 5\n";
    ASSERT_EQ(viewers_test::run_script(script, hooks, dir + "/zeb"), test::Ended::script);
    auto msg = test::read_file(dir + "/msg");
    auto after = test::read_file(dir + "/after");
    auto before = test::read_file(dir + "/before");
    ASSERT_EQ(msg.size(), 4000u);
    const std::string text = " Error, ZEB4DOC.BIN not found!!! ";
    for (std::size_t i = 0; i < text.size(); ++i) {
      EXPECT_EQ(msg[12 * 160 + (24 + i) * 2], static_cast<std::uint8_t>(text[i])) << i;
      EXPECT_EQ(msg[12 * 160 + (24 + i) * 2 + 1], 0x6E);
    }
    EXPECT_EQ(msg[12 * 160 + 1], 0x6E);
    ASSERT_EQ(after.size(), 4000u);
    for (int c = 0; c < 79; ++c) EXPECT_EQ(after[12 * 160 + c * 2 + 1], 0x0F) << c;
    EXPECT_EQ(std::memcmp(before.data() + 2 * 160, after.data() + 2 * 160, 20 * 160), 0);
  }
}

// The built help file through the menu: its first 22 lines, then a move
// down scrolls, and a click brings the editor back.
TEST(MenuRoute, HelpShowsTheBuiltFileAndScrolls) {
  std::string path = ZEB_BINARY;
  auto file = test::read_file(path.substr(0, path.rfind('/')) + "/zeb4doc.bin");
  ASSERT_GT(file.size(), 160u * 200);
  const long lines = static_cast<long>(file.size() / 160);
  std::string dir = test::temp_dir();
  viewers_test::Hooks hooks;
  hooks.after_reset = [] { std::strcpy(help.share_dir, "/nonexistent"); };
  std::string script = "poll 10\n" + menu(HELP, 0) + "poll 20\nsnap " + dir + "/first\nto 300 200\npoll 20\nsnap " +
                       dir + "/moved\nbuttons 1\npoll 10\nbuttons 0\npoll 30\nsnap " + dir + "/end\npoll 5\n";
  ASSERT_EQ(viewers_test::run_script(script, hooks, path), test::Ended::script);
  auto first = test::read_file(dir + "/first");
  auto moved = test::read_file(dir + "/moved");
  ASSERT_EQ(first.size(), 4000u);
  ASSERT_EQ(moved.size(), 4000u);
  long top = (lines - 30) * (200 - 16) / 336;
  for (int r = 3; r <= 22; ++r)  // rows 1-2 may hold the pointer at the menu title
    for (int c = 0; c < 79; ++c) {
      ASSERT_EQ(first[r * 160 + c * 2], file[(r - 1) * 160 + c * 2]) << c << "," << r;
      ASSERT_EQ(first[r * 160 + c * 2 + 1], file[(r - 1) * 160 + c * 2 + 1]) << c << "," << r;
      if (c >= 36 && c <= 38 && r >= 12 && r <= 13) continue;  // the pointer
      ASSERT_EQ(moved[r * 160 + c * 2], file[(top + r - 1) * 160 + c * 2]) << c << "," << r;
    }
  EXPECT_EQ(moved[(1 + std::min(21L, top * 21 / (lines - 30))) * 160 + 79 * 2], 0xDB);
  auto end = test::read_file(dir + "/end");
  for (int r = 3; r <= 22; ++r) EXPECT_EQ(end[r * 160], 0x20);
}

// Cut from the Edit menu, Undo, then Paste of the kept block at a moved
// position; Impose of red upper halves over blue.
TEST(MenuRoute, EditMenuCutUndoPasteImpose) {
  std::vector<std::uint8_t> original;
  viewers_test::Hooks hooks;
  hooks.after_start = [&] {
    for (int c = 0; c < 79; ++c) set_cell(c, 15, 0x20, 0x10);  // a blue row
    for (int c = 10; c < 14; ++c) set_cell(c, 4, 0xDF, 0x04);   // red upper halves
    original.assign(canvas.canvas, canvas.canvas + CANVAS_BYTES);
    redraw_screen();
    selection = {10, 5, 13, 5};  // as a Select drag over screen row 5 leaves it
  };
  std::string script = "poll 10\n" + menu(EDIT, CUT) + "poll 5\n";
  ASSERT_EQ(viewers_test::run_script(script, hooks), test::Ended::script);
  for (int c = 10; c < 14; ++c) {
    EXPECT_EQ(canvas_cell(c, 4)[0], 0x20);
    EXPECT_EQ(canvas_cell(c, 4)[1], 0x0F);
  }
  ASSERT_NE(save_area_block(clip.clipboard), nullptr);

  // The same, then Undo, Paste at screen cell (30, 16) and Impose at (50, 16).
  script = "poll 10\n" + menu(EDIT, CUT) + menu(EDIT, UNDO) + menu(EDIT, PASTE) + "poll 30\nto " + at(30, 16) +
           "\npoll 20\nbuttons 1\npoll 5\nbuttons 0\npoll 20\n" + menu(EDIT, IMPOSE) + "poll 30\nto " + at(50, 16) +
           "\npoll 20\nbuttons 2\npoll 5\nbuttons 0\npoll 20\n";
  ASSERT_EQ(viewers_test::run_script(script, hooks), test::Ended::script);
  for (int c = 10; c < 14; ++c) EXPECT_EQ(canvas_cell(c, 4)[0], 0xDF);  // Undo brought them back
  for (int c = 30; c < 34; ++c) {
    EXPECT_EQ(canvas_cell(c, 15)[0], 0xDF) << c;  // Paste: black lower halves
    EXPECT_EQ(canvas_cell(c, 15)[1], 0x04) << c;
  }
  for (int c = 50; c < 54; ++c) {
    EXPECT_EQ(canvas_cell(c, 15)[0], 0xDC) << c;  // Impose: the blue shows through
    EXPECT_EQ(canvas_cell(c, 15)[1], 0x41) << c;
  }
  EXPECT_EQ(canvas_cell(34, 15)[1], 0x10);
  EXPECT_EQ(canvas_cell(54, 15)[1], 0x10);
  // Copy through the menu keeps the block without changing the picture.
  hooks.after_start = [&] {
    for (int c = 10; c < 14; ++c) set_cell(c, 4, 'x', 0x1E);
    original.assign(canvas.canvas, canvas.canvas + CANVAS_BYTES);
    redraw_screen();
    selection = {10, 5, 13, 5};
  };
  ASSERT_EQ(viewers_test::run_script("poll 10\n" + menu(EDIT, COPY) + "poll 5\n", hooks), test::Ended::script);
  EXPECT_EQ(std::memcmp(original.data(), canvas.canvas, CANVAS_BYTES), 0);
  const std::uint8_t* b = save_area_block(clip.clipboard);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b[4], 0x1E);
  EXPECT_EQ(b[5], 'x');
}

// The whole road with the real tools: Button1 bound to Select, a drag marks
// six cells, Cut blanks them and Undo brings them back; Copy keeps them;
// Button2 bound to Shade Select marks a red region; Paste over it changes
// only the region's pixels: cells inside are written whole, the red-over-blue
// edge cell keeps its blue half, the cell outside stays.
TEST(MenuRoute, SelectCutUndoCopyAndPasteIntoShadeSelect) {
  constexpr int BUTTON1 = 19, BUTTON2 = 28, SELECT_ITEM = 7, SHADE_ITEM = 8;
  viewers_test::Hooks hooks;
  hooks.after_start = [] {
    for (int c = 10; c < 16; ++c) set_cell(c, 4, 0xDB, 0x0E);  // screen row 5: yellow
    for (int c = 0; c < 4; ++c) set_cell(c, 9, 0x20, 0x40);    // screen row 10: red
    set_cell(4, 9, 0xDF, 0x14);                                // red over blue
    for (int c = 5; c < 10; ++c) set_cell(c, 9, 0x20, 0x10);   // blue
    redraw_screen();
  };
  std::string dir = test::temp_dir();
  std::string script = "poll 10\n" + menu(BUTTON1, SELECT_ITEM) + "to " + at(10, 5) +
                       "\npoll 10\nbuttons 1\npoll 20\nto " + at(15, 5) + "\npoll 20\nbuttons 0\npoll 20\n" +
                       menu(EDIT, CUT) + "snap " + dir + "/cut\n" + menu(EDIT, UNDO) + "snap " + dir + "/undo\n" +
                       "to " + at(10, 5) + "\npoll 10\nbuttons 1\npoll 20\nto " + at(15, 5) +
                       "\npoll 20\nbuttons 0\npoll 20\n" + menu(EDIT, COPY) + menu(BUTTON2, SHADE_ITEM) + "to " +
                       at(1, 10) + "\npoll 10\nbuttons 2\npoll 20\nbuttons 0\npoll 40\n" + menu(EDIT, PASTE) +
                       "poll 30\nto " + at(0, 10) + "\npoll 20\nbuttons 1\npoll 5\nbuttons 0\npoll 60\n";
  ASSERT_EQ(viewers_test::run_script(script, hooks), test::Ended::script);
  auto cut = test::read_file(dir + "/cut");
  auto undone = test::read_file(dir + "/undo");
  ASSERT_EQ(cut.size(), 4000u);
  ASSERT_EQ(undone.size(), 4000u);
  for (int c = 10; c < 16; ++c) {
    EXPECT_EQ(cut[5 * 160 + c * 2], 0x20) << c;
    EXPECT_EQ(cut[5 * 160 + c * 2 + 1], 0x0F) << c;
    EXPECT_EQ(undone[5 * 160 + c * 2], 0xDB) << c;
    EXPECT_EQ(undone[5 * 160 + c * 2 + 1], 0x0E) << c;
  }
  EXPECT_EQ(shade.shade_active, 1);
  EXPECT_EQ(test::screen_text(52, 0, 5), "[Shd]");
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(canvas_cell(c, 9)[0], 0xDB) << c;
    EXPECT_EQ(canvas_cell(c, 9)[1], 0x0E) << c;
  }
  EXPECT_EQ(canvas_cell(4, 9)[0], 0xDF);  // yellow above, the blue half kept
  EXPECT_EQ(canvas_cell(4, 9)[1], 0x1E);
  EXPECT_EQ(canvas_cell(5, 9)[0], 0x20);
  EXPECT_EQ(canvas_cell(5, 9)[1], 0x10);
  for (int c = 10; c < 16; ++c) EXPECT_EQ(canvas_cell(c, 4)[0], 0xDB);
}

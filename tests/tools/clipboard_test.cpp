// Cut, Copy, Paste and Impose: the block kept from a marked rectangle, the
// preview that follows the pointer inside the edit area, and the placing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "platform/save_area.h"
#include "support/run.h"
#include "tools/block_engine.h"
#include "tools/clipboard.h"
#include "tools/fill.h"
#include "tools/select.h"
#include "tools/undo.h"
#include "viewers/harness.h"

namespace {

void set_cell(int col, int row, std::uint8_t ch, std::uint8_t attr) {
  canvas_cell(col, row)[0] = ch;
  canvas_cell(col, row)[1] = attr;
}
std::uint8_t ch_at(int col, int row) { return canvas_cell(col, row)[0]; }
std::uint8_t attr_at(int col, int row) { return canvas_cell(col, row)[1]; }

// Marks screen cells (c0, r0)-(c1, r1) as Select leaves them.
void mark(int c0, int r0, int c1, int r1) {
  redraw_screen();
  selection = {static_cast<std::int16_t>(c0), static_cast<std::int16_t>(r0), static_cast<std::int16_t>(c1),
               static_cast<std::int16_t>(r1)};
}

// A picture whose cell (c, r) holds a letter from its position in an
// attribute from its row, so that any misplaced cell shows.
void letters() {
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 79; ++c) set_cell(c, r, static_cast<std::uint8_t>('A' + (c + r) % 26), 0x10 + r % 7);
}

// Runs the editor on script, calling body after start-up.
void run(const std::string& script, std::function<void()> body) {
  viewers_test::Hooks hooks;
  hooks.after_start = std::move(body);
  ASSERT_EQ(viewers_test::run_script(script, hooks), test::Ended::script);
}

// Polls while the preview follows the pointer, then a press places the block.
const std::string kPlaceWithoutMove = "poll 40\nbuttons 1\npoll 5\nbuttons 0\npoll 20\n";

}  // namespace

TEST(Clipboard, CutBlanksAndUndoRestores) {
  std::vector<std::uint8_t> before;
  run("poll 10\n", [&] {
    letters();
    before.assign(canvas.canvas, canvas.canvas + CANVAS_BYTES);
    mark(2, 3, 5, 4);
    cut_command();
    for (int r = 2; r <= 3; ++r)
      for (int c = 2; c <= 5; ++c) {
        EXPECT_EQ(ch_at(c, r), 0x20);
        EXPECT_EQ(attr_at(c, r), 0x0F);
      }
    EXPECT_EQ(ch_at(1, 2), before[2 * 160 + 1 * 2]);  // only the rectangle
    EXPECT_EQ(ch_at(6, 3), before[3 * 160 + 6 * 2]);
    EXPECT_EQ(selection.sel_left, 2);  // still marked: Cut can be given again
    undo_command();
    EXPECT_EQ(std::memcmp(before.data(), canvas.canvas, CANVAS_BYTES), 0);
    const std::uint8_t* b = save_area_block(clip.clipboard);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ(b[2], 5);
    EXPECT_EQ(b[3], 4);
    // Column by column, attribute then character.
    EXPECT_EQ(b[4], before[2 * 160 + 2 * 2 + 1]);
    EXPECT_EQ(b[5], before[2 * 160 + 2 * 2]);
    EXPECT_EQ(b[7], before[3 * 160 + 2 * 2]);
    EXPECT_EQ(b[9], before[2 * 160 + 3 * 2]);
  });
}

TEST(Clipboard, NothingMarkedEmptiesTheClipboard) {
  for (auto command : {cut_command, copy_command}) {
    run("poll 10\n" + kPlaceWithoutMove, [&] {
      letters();
      mark(0, 1, 3, 1);
      copy_command();
      ASSERT_NE(clip.clipboard, -1);
      redraw_screen();  // any tool press repaints, which ends the marking
      std::vector<std::uint8_t> before(canvas.canvas, canvas.canvas + CANVAS_BYTES);
      command();
      EXPECT_EQ(clip.clipboard, -1);
      paste_command();  // does nothing, not even a snapshot
      EXPECT_EQ(undo.snapshot_taken, 0);
      EXPECT_EQ(std::memcmp(before.data(), canvas.canvas, CANVAS_BYTES), 0);
    });
  }
}

// A press without a move places the block at column 0, row 1.
TEST(Clipboard, PasteWithoutMovePlacesAtTopLeft) {
  std::vector<std::uint8_t> before;
  run("poll 10\n" + kPlaceWithoutMove, [&] {
    letters();
    before.assign(canvas.canvas, canvas.canvas + CANVAS_BYTES);
    mark(20, 5, 29, 7);  // 10 columns, 3 rows: Canvas rows 4-6
    copy_command();
    EXPECT_EQ(std::memcmp(before.data(), canvas.canvas, CANVAS_BYTES), 0);  // Copy changes nothing
    paste_command();
  });
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 80; ++c) {
      bool in = r <= 2 && c <= 9;
      int sr = in ? r + 4 : r, sc = in ? c + 20 : c;
      ASSERT_EQ(ch_at(c, r), before[sr * 160 + sc * 2]) << c << "," << r;
      ASSERT_EQ(attr_at(c, r), before[sr * 160 + sc * 2 + 1]) << c << "," << r;
    }
  EXPECT_EQ(engine.draw_mode, 0);
  undo_command();
  EXPECT_EQ(std::memcmp(before.data(), canvas.canvas, CANVAS_BYTES), 0);
}

// The block follows the pointer but is held inside the edit area: a block of
// 10 x 3 cells has its top left at columns 0-69 and rows 1-20. The preview
// touches the screen only.
TEST(Clipboard, PasteFollowsThePointerHeldInsideTheEditArea) {
  struct Case {
    int x, y;          // where the pointer is taken
    int col, row;      // where the block's top left lands (screen)
  } cases[] = {{600, 390, 69, 20}, {0, 0, 0, 1}, {160, 96, 20, 6}, {559, 335, 69, 20}, {551, 319, 68, 19}};
  for (const Case& k : cases) {
    std::string dir = test::temp_dir();
    std::vector<std::uint8_t> before;
    std::string script = "poll 60\nto 300 200\npoll 20\nto " + std::to_string(k.x) +
                         " " + std::to_string(k.y) + "\npoll 20\nsnap " + dir + "/preview\n" + kPlaceWithoutMove;
    run(script, [&] {
      letters();
      before.assign(canvas.canvas, canvas.canvas + CANVAS_BYTES);
      mark(20, 5, 29, 7);
      copy_command();
      paste_command();
    });
    auto preview = test::read_file(dir + "/preview");
    ASSERT_EQ(preview.size(), 4000u);
    for (int c = 0; c < 10; ++c)
      for (int r = 0; r < 3; ++r) {
        int sc = k.col + c, sr = k.row + r;
        bool under_pointer = sc >= k.x / 8 && sc <= k.x / 8 + 1 && sr >= k.y / 16 && sr <= k.y / 16 + 1;
        if (under_pointer) continue;
        EXPECT_EQ(preview[sr * 160 + sc * 2], before[(4 + r) * 160 + (20 + c) * 2]) << k.x << "," << k.y;
      }
    // Placed there; the earlier preview at (37, 12) left the Canvas alone.
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 80; ++c) {
        bool in = r >= k.row - 1 && r <= k.row + 1 && c >= k.col && c <= k.col + 9;
        int sr = in ? r - (k.row - 1) + 4 : r, sc = in ? c - k.col + 20 : c;
        ASSERT_EQ(ch_at(c, r), before[sr * 160 + sc * 2]) << k.x << "," << k.y << ": " << c << "," << r;
      }
  }
}

// Red upper halves on black imposed over blue: the upper halves turn red and
// the lower halves stay blue; Paste of the same block leaves black halves.
// Letters on black leave nothing; letters on blue are written whole. The
// brush character of mode 4 keeps its four foreground quadrants while Impose
// works in mode 0, so a yellow brush 'A' on black lays a yellow full block.
TEST(Clipboard, ImposeMakesBlackTransparent) {
  struct Case {
    std::uint8_t ch, attr;
    void (*command)();
    std::uint8_t want_ch, want_attr;
    std::uint8_t brush;  // 0: mode 3, else mode 4 with this brush
  } cases[] = {
      {0xDF, 0x04, impose_command, 0xDC, 0x41, 0},
      {0xDF, 0x04, paste_command, 0xDF, 0x04, 0},
      {'A', 0x0F, impose_command, 0x20, 0x10, 0},
      {'A', 0x1F, impose_command, 'A', 0x1F, 0},
      {0xDB, 0x00, impose_command, 0x20, 0x10, 0},
      {0xDC, 0x0E, impose_command, 0xDC, 0x1E, 0},
      {'A', 0x0E, impose_command, 0xDB, 0x0E, 'A'},
      {'B', 0x0E, impose_command, 0x20, 0x10, 'A'},
  };
  for (const Case& k : cases) {
    const std::int16_t mode = k.brush ? 4 : 3;
    run("poll 10\n" + kPlaceWithoutMove, [&] {
      for (int c = 0; c < 79; ++c) set_cell(c, 0, 0x20, 0x10);  // a blue row at the top
      for (int c = 10; c < 15; ++c) set_cell(c, 5, k.ch, k.attr);
      if (k.brush) {
        set_draw_mode(4, k.brush);
        build_block_lookup();
      } else {
        engine.draw_mode = 3;  // Impose draws block pixels whatever the mode
      }
      mark(10, 6, 14, 6);
      copy_command();
      k.command();
    });
    for (int c = 0; c < 5; ++c) {
      EXPECT_EQ(ch_at(c, 0), k.want_ch) << std::hex << int(k.ch) << "/" << int(k.attr) << " col " << c;
      EXPECT_EQ(attr_at(c, 0), k.want_attr) << std::hex << int(k.ch) << "/" << int(k.attr) << " col " << c;
    }
    EXPECT_EQ(ch_at(5, 0), 0x20);
    EXPECT_EQ(attr_at(5, 0), 0x10);
    EXPECT_EQ(engine.draw_mode, mode);
    EXPECT_EQ(engine.transparent_colour, 0);
  }
}

// With a Shade Select region of red in force: cells outside it keep their
// content, cells inside are written whole, and an edge cell (red above, blue
// below) keeps its blue half. The preview draws the cells outside too.
TEST(Clipboard, PasteAndImposeInsideShadeSelectRegion) {
  for (auto command : {paste_command, impose_command}) {
    const std::string preview = test::temp_dir() + "/preview";
    run("poll 60\nto 0 80\npoll 20\nsnap " + preview + "\n" + kPlaceWithoutMove, [&] {
      // Screen row 5 (Canvas row 4): four red cells, a red-over-blue cell,
      // then blue cells.
      for (int c = 0; c < 4; ++c) set_cell(c, 4, 0x20, 0x40);
      set_cell(4, 4, 0xDF, 0x14);
      for (int c = 5; c < 10; ++c) set_cell(c, 4, 0x20, 0x10);
      for (int c = 0; c < 10; ++c) set_cell(c, 10, 0xDB, 0x0E);  // the block: yellow
      mark(0, 11, 9, 11);
      copy_command();
      // The region: the red pixels of row 5 (pixel rows 8 and 9 of the edit area).
      std::memset(&shade, 0, sizeof shade);
      for (int x = 0; x < 8; ++x) shade.shade_pixels[8 * 160 + x] = shade.shade_pixels[9 * 160 + x] = 1;
      shade.shade_pixels[8 * 160 + 8] = shade.shade_pixels[8 * 160 + 9] = 1;
      for (int c = 0; c < 4; ++c) shade.shade_cover[4 * 80 + c] = 4;
      shade.shade_cover[4 * 80 + 4] = 2;
      std::memcpy(shade.shade_snapshot, canvas_cell(0, 0), sizeof shade.shade_snapshot);
      engine.transparent_colour = 4;
      shade.shade_active = 1;
      command();
    });
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(ch_at(c, 4), 0xDB);
      EXPECT_EQ(attr_at(c, 4), 0x0E);
    }
    EXPECT_EQ(ch_at(4, 4), 0xDF) << "edge cell";  // yellow above, blue kept below
    EXPECT_EQ(attr_at(4, 4), 0x1E) << "edge cell";
    for (int c = 5; c < 10; ++c) {
      EXPECT_EQ(ch_at(c, 4), 0x20);
      EXPECT_EQ(attr_at(c, 4), 0x10);
    }
    EXPECT_EQ(shade.shade_active, 1);
    EXPECT_EQ(engine.transparent_colour, 4);
    auto shown = test::read_file(preview);
    ASSERT_EQ(shown.size(), 4000u);
    for (int c = 5; c < 10; ++c) {
      EXPECT_EQ(shown[5 * 160 + c * 2], 0xDB) << c;
      EXPECT_EQ(shown[5 * 160 + c * 2 + 1], 0x0E) << c;
    }
  }
}

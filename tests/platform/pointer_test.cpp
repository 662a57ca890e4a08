// The drawn pointer: its packed shape, the four pieces 204-207 written into
// the text memory and their glyphs composed into the font.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "core/canvas.h"
#include "core/state.h"
#include "pc/font.h"
#include "pc/machine.h"
#include "platform/console.h"
#include "support/run.h"

namespace {

// The arrow, pixel by pixel: in the image 1 is the body; in the mask 1 keeps
// the pixel underneath, 0 and 2 clear it.
const char* const kImage[16] = {
    "00000000", "01000000", "01100000", "01110000", "01111000", "01111100", "01111110", "01111000",
    "00001100", "00001100", "00000110", "00000110", "00000000", "00000000", "00000000", "00000000"};
const char* const kMask[16] = {
    "22111111", "20221111", "20022111", "20002211", "20000221", "20000022", "20000002", "20000222",
    "22220021", "11120022", "11122002", "11112002", "11112222", "11111111", "11111111", "11111111"};

// The attribute and character a piece shows over a cell: a cell whose
// background equals its foreground would hide the arrow, so it becomes a
// white blank on the same background.
void piece_source(std::uint8_t ch, std::uint8_t attr, std::uint8_t& out_ch, std::uint8_t& out_attr) {
  out_ch = ch;
  out_attr = attr;
  if (((attr >> 4) & 7) == (attr & 15)) {
    out_ch = 32;
    out_attr = static_cast<std::uint8_t>((attr & 0xF0) | 0x0F);
  }
}

// The glyph of piece (dc, dr) with the arrow's hot spot at pixel (s, t) of the
// 16 x 32 block, over the program's glyph of ch: computed pixel by pixel.
std::array<std::uint8_t, 16> expected_glyph(std::uint8_t ch, int s, int t, int dc, int dr) {
  std::array<std::uint8_t, 16> g{};
  for (int k = 0; k < 16; ++k) {
    for (int px = 0; px < 8; ++px) {
      bool under = (font_8x16[ch * 16 + k] >> (7 - px)) & 1;
      int ax = dc * 8 + px - s, ay = dr * 16 + k - t;
      bool on = under;
      if (ax >= 0 && ax < 8 && ay >= 0 && ay < 16)
        on = kImage[ay][ax] == '1' || (kMask[ay][ax] == '1' && under);
      if (on) g[k] = static_cast<std::uint8_t>(g[k] | (0x80 >> px));
    }
  }
  return g;
}

std::array<std::uint8_t, 16> font_glyph(int code) {
  std::array<std::uint8_t, 16> g{};
  std::memcpy(g.data(), pc::machine.font + code * 16, 16);
  return g;
}

// Checks the pieces of a pointer at (x, y) against the screen `under` that it
// covers (4000 bytes, the screen without the pointer): pieces at the right
// cells with the right attributes and glyphs, every other cell unchanged.
void expect_pointer_at(int x, int y, const std::uint8_t* under, const std::string& what) {
  int col = x / 8, row = y / 16, s = x % 8, t = y % 16;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      int dc = c - col, dr = r - row;
      const std::uint8_t* u = under + r * 160 + c * 2;
      if (dc >= 0 && dc <= 1 && dr >= 0 && dr <= 1) {
        std::uint8_t ch, attr;
        piece_source(u[0], u[1], ch, attr);
        int code = 204 + dc + 2 * dr;
        EXPECT_EQ(test::screen_char(c, r), code) << what << " piece " << dc << "," << dr;
        EXPECT_EQ(test::screen_attr(c, r), attr) << what << " piece " << dc << "," << dr;
        EXPECT_EQ(font_glyph(code), expected_glyph(ch, s, t, dc, dr))
            << what << " glyph of piece " << dc << "," << dr;
      } else {
        EXPECT_EQ(test::screen_char(c, r), u[0]) << what << " cell " << c << "," << r;
        EXPECT_EQ(test::screen_attr(c, r), u[1]) << what << " cell " << c << "," << r;
      }
    }
}

class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset_all_state();
    pc::reset();
    // A screen in which every cell differs, so that a wrong source shows.
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        pc::machine.text[r * 160 + c * 2] = static_cast<std::uint8_t>(33 + (c * 7 + r * 3) % 90);
        pc::machine.text[r * 160 + c * 2 + 1] = static_cast<std::uint8_t>(0x1E + (c % 3));
      }
    std::memcpy(screen, pc::machine.text, sizeof screen);
    build_pointer_shape();
  }
  void show_at(int x, int y) {
    pointer.x = static_cast<std::int16_t>(x);
    pointer.y = static_cast<std::int16_t>(y);
    mouse_call(MOUSE_SHOW);
  }
  void set_cell(int c, int r, std::uint8_t ch, std::uint8_t attr) {
    pc::machine.text[r * 160 + c * 2] = ch;
    pc::machine.text[r * 160 + c * 2 + 1] = attr;
    screen[r * 160 + c * 2] = ch;
    screen[r * 160 + c * 2 + 1] = attr;
  }
  std::uint8_t screen[4000];
};

TEST_F(PointerTest, ShapeIsPackedFromTheTables) {
  const std::uint8_t image[16] = {0x00, 0x40, 0x60, 0x70, 0x78, 0x7C, 0x7E, 0x78,
                                  0x0C, 0x0C, 0x06, 0x06, 0x00, 0x00, 0x00, 0x00};
  const std::uint8_t mask[16] = {0x3F, 0x0F, 0x07, 0x03, 0x01, 0x00, 0x00, 0x00,
                                 0x01, 0xE0, 0xE0, 0xF0, 0xF0, 0xFF, 0xFF, 0xFF};
  for (int j = 0; j < 16; ++j) {
    EXPECT_EQ(pointer_shape.pointer_image[j], image[j]) << "row " << j;
    EXPECT_EQ(pointer_shape.pointer_mask[j], mask[j]) << "row " << j;
  }
}

// Pointer positions: both ends of the pixel offsets inside a cell, the middle,
// and the screen's right and bottom edges, where pieces fall off the screen.
TEST_F(PointerTest, PiecesAndGlyphs) {
  const int cases[][2] = {{0, 0},     {7, 0},     {0, 15},    {7, 15},   {1, 1},   {324, 200},
                          {639, 100}, {632, 100}, {300, 399}, {300, 384}, {639, 399}, {8, 16}};
  for (const auto& xy : cases) {
    SetUp();
    show_at(xy[0], xy[1]);
    std::string what = "at " + std::to_string(xy[0]) + "," + std::to_string(xy[1]);
    EXPECT_EQ(pointer.pointer_shown, 1) << what;
    EXPECT_EQ(pointer.prev_x, xy[0]) << what;
    EXPECT_EQ(pointer.prev_y, xy[1]) << what;
    expect_pointer_at(xy[0], xy[1], screen, what);
    // Hiding puts the covered cells back.
    mouse_call(MOUSE_HIDE);
    EXPECT_EQ(pointer.pointer_shown, 0) << what;
    EXPECT_EQ(std::memcmp(pc::machine.text, screen, sizeof screen), 0) << what;
  }
}

TEST_F(PointerTest, ArrowAtCellOriginLeavesOtherPiecesAsTheCellsUnder) {
  show_at(80, 160);
  for (int p = 1; p < 4; ++p) {
    int c = 10 + p % 2, r = 10 + p / 2;
    std::array<std::uint8_t, 16> under{};
    std::memcpy(under.data(), font_8x16 + screen[r * 160 + c * 2] * 16, 16);
    EXPECT_EQ(font_glyph(204 + p), under) << "piece " << p;
  }
}

// Cells whose background equals the foreground are shown as a white blank on
// that background (the blink bit kept); other attributes are kept as they are.
TEST_F(PointerTest, EqualColoursShowWhiteOnBlank) {
  struct Case {
    std::uint8_t attr, shown;
  } cases[] = {{0x00, 0x0F}, {0x77, 0x7F}, {0xF7, 0xFF}, {0x11, 0x1F}, {0x88, 0x88},
               {0x07, 0x07}, {0x70, 0x70}, {0x0F, 0x0F}};
  for (const Case& k : cases) {
    SetUp();
    for (int dc = 0; dc < 2; ++dc)
      for (int dr = 0; dr < 2; ++dr) set_cell(20 + dc, 5 + dr, 0xDB, k.attr);
    show_at(20 * 8 + 3, 5 * 16 + 6);
    for (int dc = 0; dc < 2; ++dc)
      for (int dr = 0; dr < 2; ++dr)
        EXPECT_EQ(test::screen_attr(20 + dc, 5 + dr), k.shown) << std::hex << int(k.attr);
    expect_pointer_at(20 * 8 + 3, 5 * 16 + 6, screen, "attr " + std::to_string(k.attr));
    if (k.attr == 0x00) {
      // A blank glyph: only the arrow's body shows.
      EXPECT_EQ(font_glyph(207), expected_glyph(32, 3, 6, 1, 1));
    }
  }
}

TEST_F(PointerTest, TrackMovesThePointerAndPutsTheOldCellsBack) {
  show_at(100, 100);
  pointer.x = 400;
  pointer.y = 300;
  mouse_call(MOUSE_TRACK);
  expect_pointer_at(400, 300, screen, "after track");
  EXPECT_EQ(pointer.prev_x, 400);
  EXPECT_EQ(pointer.prev_y, 300);
}

TEST_F(PointerTest, TrackWithoutMotionAndShowWhileShownChangeNothing) {
  show_at(100, 100);
  std::uint8_t text[4000], font[4096];
  std::memcpy(text, pc::machine.text, sizeof text);
  std::memcpy(font, pc::machine.font, sizeof font);
  int slot = pointer.pointer_slot;
  mouse_call(MOUSE_TRACK);
  EXPECT_EQ(std::memcmp(text, pc::machine.text, sizeof text), 0);
  EXPECT_EQ(std::memcmp(font, pc::machine.font, sizeof font), 0);
  // Shown already: a show does not redraw, even at a new position.
  pointer.x = 200;
  mouse_call(MOUSE_SHOW);
  EXPECT_EQ(std::memcmp(text, pc::machine.text, sizeof text), 0);
  EXPECT_EQ(std::memcmp(font, pc::machine.font, sizeof font), 0);
  EXPECT_EQ(pointer.prev_x, 100);
  EXPECT_EQ(pointer.pointer_slot, slot);
}

TEST_F(PointerTest, HideWhileHiddenAndResetOnlyPoll) {
  pc::event_mouse_motion(30, 40);
  std::uint64_t q = pc::machine.queries;
  mouse_call(MOUSE_HIDE);
  EXPECT_GT(pc::machine.queries, q);
  EXPECT_EQ(pointer.x, 30);
  EXPECT_EQ(pointer.y, 40);
  pc::event_mouse_motion(5, 0);
  mouse_call(MOUSE_RESET);
  EXPECT_EQ(pointer.x, 35);
  EXPECT_EQ(pointer.pointer_shown, 0);
  EXPECT_EQ(std::memcmp(pc::machine.text, screen, sizeof screen), 0);
  for (int i = 0; i < 23; ++i) EXPECT_EQ(save_areas.in_use[i], 0);
}

// Hidden, the glyphs of 204-207 stay; a track that finds the pointer moved
// draws it again from the copy of the screen taken at the last show.
TEST_F(PointerTest, TrackWhileHiddenDrawsFromTheLastScreenCopy) {
  show_at(80, 160);
  mouse_call(MOUSE_HIDE);
  std::uint8_t font[4096];
  std::memcpy(font, pc::machine.font, sizeof font);
  EXPECT_EQ(std::memcmp(pc::machine.text, screen, sizeof screen), 0);
  EXPECT_EQ(std::memcmp(font + 204 * 16, pc::machine.font + 204 * 16, 64), 0);

  std::uint8_t old_ch = screen[10 * 160 + 30 * 2];
  pc::machine.text[10 * 160 + 30 * 2] = 'Q';  // changed after the copy
  pointer.x = 30 * 8;
  pointer.y = 10 * 16;
  mouse_call(MOUSE_TRACK);
  EXPECT_EQ(pointer.pointer_shown, 1);
  EXPECT_EQ(test::screen_char(30, 10), 204);
  EXPECT_EQ(font_glyph(204), expected_glyph(old_ch, 0, 0, 0, 0));
  mouse_call(MOUSE_HIDE);
  EXPECT_EQ(test::screen_char(30, 10), 'Q');  // the cell as it was when covered
}

TEST_F(PointerTest, PiecesNeverReachTheCanvas) {
  std::uint8_t before[CANVAS_BYTES];
  std::memcpy(before, canvas.canvas, sizeof before);
  show_at(50, 50);
  pointer.x = 300;
  mouse_call(MOUSE_TRACK);
  mouse_call(MOUSE_HIDE);
  EXPECT_EQ(std::memcmp(before, canvas.canvas, sizeof before), 0);
}

// Through a scripted run: the pointer follows `to` and `move`, over the
// editor's own screen (menu bar, blank edit area, scroll bar, colour row,
// whose first five cells are black on black).
TEST(PointerPlay, FollowsTheMouseOverTheEditorScreen) {
  struct Case {
    const char* path;
    int x, y;
  } cases[] = {
      {"to 0 0", 0, 0},         {"to 7 16", 7, 16},         {"to 80 111", 80, 111},
      {"to 639 200", 639, 200}, {"to 300 399", 300, 399},   {"to 639 399", 639, 399},
      {"to 39 384", 39, 384},   {"to 16 370", 16, 370},     {"to 0 0\npoll 10\nmove 87 95", 87, 95},
      {"to 600 300\npoll 10\nmove 100 200", 639, 399},      {"move -50 -50", 0, 0},
  };
  for (const Case& k : cases) {
    std::string dir = test::temp_dir();
    ASSERT_EQ(test::play(std::string("poll 20\n") + k.path + "\npoll 20\nsnap " + dir +
                         "/s.bin\nfont " + dir + "/f.bin\npoll 2\n"),
              test::Ended::script);
    EXPECT_EQ(pointer.x, k.x) << k.path;
    EXPECT_EQ(pointer.y, k.y) << k.path;
    std::vector<std::uint8_t> snap = test::read_file(dir + "/s.bin");
    std::vector<std::uint8_t> font = test::read_file(dir + "/f.bin");
    ASSERT_EQ(snap.size(), 4000u);
    ASSERT_EQ(font.size(), 4096u);
    EXPECT_EQ(std::memcmp(snap.data(), pc::machine.text, 4000), 0) << k.path;
    EXPECT_EQ(std::memcmp(font.data(), pc::machine.font, 4096), 0) << k.path;
    // The screen without the pointer is what the pieces cover.
    mouse_call(MOUSE_HIDE);
    std::uint8_t under[4000];
    std::memcpy(under, pc::machine.text, sizeof under);
    std::memcpy(pc::machine.text, snap.data(), 4000);
    expect_pointer_at(k.x, k.y, under, k.path);
  }
}

TEST(PointerPlay, ColourRowBlackCellShowsWhiteArrow) {
  ASSERT_EQ(test::play("poll 20\nto 16 384\npoll 20\n"), test::Ended::script);
  EXPECT_EQ(test::screen_char(2, 24), 204);
  EXPECT_EQ(test::screen_attr(2, 24), 0x0F);
  EXPECT_EQ(test::screen_attr(3, 24), 0x0F);
  EXPECT_EQ(font_glyph(204), expected_glyph(32, 0, 0, 0, 0));
}

}  // namespace

// The overview in mode 13h: the cell-to-pixel mapping, the blend rule, the
// palette built on demand, and how the view ends.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "pc/machine.h"
#include "support/run.h"
#include "viewers/harness.h"
#include "viewers/overview.h"

namespace {

using Rgb = std::array<int, 3>;

struct Snap {
  std::vector<std::uint8_t> bytes;
  int index(int x, int y) const { return bytes[y * 320 + x]; }
  Rgb rgb(int x, int y) const {
    int i = index(x, y);
    return {bytes[64000 + i * 3], bytes[64000 + i * 3 + 1], bytes[64000 + i * 3 + 2]};
  }
};

void set_cell(int col, int row, std::uint8_t ch, std::uint8_t attr) {
  canvas_cell(col, row)[0] = ch;
  canvas_cell(col, row)[1] = attr;
}

// Draws the picture, snaps the finished view, then ends it with a click.
const char kViewScript[] =
    "poll 3000\nsnap %s\nbuttons 1\npoll 20\nbuttons 0\npoll 40\n";

std::string view_script(const std::string& snap) {
  char buf[512];
  std::snprintf(buf, sizeof buf, kViewScript, snap.c_str());
  return buf;
}

}  // namespace

TEST(Overview, KnownPictureMapsCellsAndBlendsColours) {
  std::string dir = test::temp_dir();
  std::vector<std::uint8_t> before;
  viewers_test::Hooks hooks;
  hooks.after_start = [&] {
    set_cell(0, 0, 0xDB, 0x1E);    // full block: yellow on both pixels
    set_cell(1, 0, 0xB1, 0x14);    // medium shade: half red, half blue
    set_cell(2, 0, 0xDC, 0x1E);    // lower half: blue above, yellow below
    set_cell(3, 0, 0xDF, 0x1E);    // upper half: yellow above, blue below
    set_cell(4, 0, 0xDD, 0x1E);    // left half: the sampled column is in the right half
    set_cell(5, 0, 0xDE, 0x1E);    // right half
    set_cell(6, 0, 0x20, 0x90);    // blinking blue background shows bright blue
    set_cell(7, 0, 0xB0, 0x7F);    // light shade: a quarter white over grey
    set_cell(8, 0, 0xB2, 0x1E);    // dark shade: three quarters yellow over blue
    set_cell(9, 0, 0xDB, 0x1E);    // the same colour again reuses its entry
    set_cell(0, 100, 0xDB, 0x0C);  // strip 1 starts at pixel column 80
    set_cell(78, 399, 0xDB, 0x0A);
    set_cell(79, 50, 0xDB, 0x0F);  // column 80: the last pixel column of its strip
    set_cell(79, 399, 0xDB, 0x09); // the last cell, at the screen's right edge
    before.assign(canvas.canvas, canvas.canvas + CANVAS_BYTES);
    vga_view_command();
  };
  ASSERT_EQ(viewers_test::run_script(view_script(dir + "/v.bin"), hooks), test::Ended::script);
  Snap s{test::read_file(dir + "/v.bin")};
  ASSERT_EQ(s.bytes.size(), 64000u + 768u);

  struct Px {
    int x, y;
    Rgb rgb;
  } expected[] = {
      {0, 0, {63, 63, 21}}, {0, 1, {63, 63, 21}},   // 0xDB 0x1E
      {1, 0, {21, 0, 21}},  {1, 1, {21, 0, 21}},    // 0xB1 0x14
      {2, 0, {0, 0, 42}},   {2, 1, {63, 63, 21}},   // 0xDC
      {3, 0, {63, 63, 21}}, {3, 1, {0, 0, 42}},     // 0xDF
      {4, 0, {0, 0, 42}},   {4, 1, {0, 0, 42}},     // 0xDD
      {5, 0, {63, 63, 21}}, {5, 1, {63, 63, 21}},   // 0xDE
      {6, 0, {21, 21, 63}}, {6, 1, {21, 21, 63}},   // blink
      {7, 0, {47, 47, 47}}, {7, 1, {47, 47, 47}},   // (63 + 3 * 42) / 4
      {8, 0, {47, 47, 26}}, {8, 1, {47, 47, 26}},   // (3 * 63) / 4, (3 * 21 + 42) / 4
      {80, 0, {63, 21, 21}}, {80, 1, {63, 21, 21}},
      {318, 198, {21, 63, 21}}, {318, 199, {21, 63, 21}},
      {79, 100, {63, 63, 63}}, {79, 101, {63, 63, 63}},
      {319, 198, {21, 21, 63}}, {319, 199, {21, 21, 63}},
  };
  std::set<std::pair<int, int>> coloured;
  for (const Px& p : expected) {
    EXPECT_EQ(s.rgb(p.x, p.y), p.rgb) << "pixel " << p.x << "," << p.y;
    coloured.insert({p.x, p.y});
  }
  EXPECT_EQ(s.index(9, 0), s.index(0, 0));
  EXPECT_EQ(s.index(9, 1), s.index(0, 0));
  // Everything else is entry 0.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (!coloured.count({x, y}) && !(y < 2 && x == 9)) {
        ASSERT_EQ(s.index(x, y), 0) << x << "," << y;
      }

  // Entries are handed out from 1 in the order the colours first appear, and
  // no colour is held twice.
  EXPECT_EQ(s.index(0, 0), 1);
  std::set<Rgb> seen;
  for (int i = 0; i < overview.next_colour; ++i) {
    Rgb c{s.bytes[64000 + i * 3], s.bytes[64000 + i * 3 + 1], s.bytes[64000 + i * 3 + 2]};
    EXPECT_TRUE(seen.insert(c).second) << "entry " << i;
  }
  for (int i = overview.next_colour; i < 256; ++i) EXPECT_EQ(s.bytes[64000 + i * 3], 0);

  // The view changes nothing and gives the editor's screen back.
  EXPECT_EQ(pc::machine.video_mode, 0x03);
  EXPECT_EQ(std::memcmp(before.data(), canvas.canvas, CANVAS_BYTES), 0);
  EXPECT_EQ(canvas.view_top, 0);
  EXPECT_EQ(test::screen_char(3, 1), 0xDF);
  EXPECT_EQ(test::screen_attr(3, 1), 0x1E);
  EXPECT_EQ(test::screen_text(67, 0, 12), "untitled.ans");
}

// With iCE colours on, the editor shows bit 7 as the background's bright
// bit, as the overview always does: two bright colours in a cell show, and
// the editor's text screen has blinking off again after the view.
TEST(Overview, IceColoursShowBrightBackgrounds) {
  std::string dir = test::temp_dir();
  viewers_test::Hooks hooks;
  hooks.after_start = [] {
    set_ice_colours(true);
    set_cell(0, 0, 0xDC, 0xC9);  // bright blue lower half on bright red
    set_cell(1, 0, 0xB1, 0xF0);  // medium shade: half black, half bright white
    set_cell(2, 0, 0x20, 0x80);  // dark grey blank
    vga_view_command();
  };
  ASSERT_EQ(viewers_test::run_script(view_script(dir + "/v.bin"), hooks), test::Ended::script);
  Snap s{test::read_file(dir + "/v.bin")};
  ASSERT_EQ(s.bytes.size(), 64000u + 768u);
  EXPECT_EQ(s.rgb(0, 0), (Rgb{63, 21, 21}));
  EXPECT_EQ(s.rgb(0, 1), (Rgb{21, 21, 63}));
  EXPECT_EQ(s.rgb(1, 0), (Rgb{31, 31, 31}));
  EXPECT_EQ(s.rgb(2, 0), (Rgb{21, 21, 21}));
  EXPECT_EQ(s.rgb(2, 1), (Rgb{21, 21, 21}));
  EXPECT_EQ(pc::machine.video_mode, 0x03);
  EXPECT_FALSE(pc::machine.blink_enabled);
}

TEST(Overview, EmptyPictureIsBlack) {
  std::string dir = test::temp_dir();
  viewers_test::Hooks hooks;
  hooks.after_start = [] { vga_view_command(); };
  ASSERT_EQ(viewers_test::run_script(view_script(dir + "/v.bin"), hooks), test::Ended::script);
  auto snap = test::read_file(dir + "/v.bin");
  ASSERT_EQ(snap.size(), 64768u);
  for (std::size_t i = 0; i < snap.size(); ++i) ASSERT_EQ(snap[i], 0) << "byte " << i;
  EXPECT_EQ(overview.next_colour, 1);
}

// A key pressed while the picture grows stops the drawing, ends the view and
// is consumed: it is not typed into the picture afterwards.
TEST(Overview, KeyDuringDrawingStopsAndIsConsumed) {
  viewers_test::Hooks hooks;
  hooks.after_start = [] {
    for (int r = 0; r < CANVAS_ROWS; ++r)
      for (int c = 0; c < CANVAS_COLS; ++c) set_cell(c, r, 0xDB, 0x0F);
    vga_view_command();
  };
  ASSERT_EQ(viewers_test::run_script("poll 60\nkey a\npoll 100\n", hooks), test::Ended::script);
  int drawn = 0;
  while (drawn < 200 && pc::machine.framebuffer[drawn * 320] != 0) ++drawn;
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, 100);
  for (int y = drawn; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pc::machine.framebuffer[y * 320 + x], 0);
  EXPECT_EQ(pc::machine.video_mode, 0x03);
  EXPECT_EQ(canvas_cell(0, 0)[0], 0xDB);  // no 'a' typed at the cursor
  EXPECT_EQ(pc::machine.key_count, 0);
}

// More mixtures than the palette holds: the later ones show as black, with a
// bell for each weight and colour pair that found no room.
TEST(Overview, ExhaustedPaletteGivesBlackAndBell) {
  std::string dir = test::temp_dir();
  viewers_test::Hooks hooks;
  hooks.after_start = [] {
    int n = 0;
    for (int w = 0; w < 3; ++w)
      for (int a = 0; a < 256; ++a, ++n)
        set_cell(n % 79, n / 79, static_cast<std::uint8_t>(0xB0 + w), static_cast<std::uint8_t>(a));
    vga_view_command();
  };
  testing::internal::CaptureStdout();
  ASSERT_EQ(viewers_test::run_script(view_script(dir + "/v.bin"), hooks), test::Ended::script);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(overview.next_colour, 256);
  int bells = 0;
  for (char c : out) bells += c == '\a';
  EXPECT_GT(bells, 0);
  // Every pair that got no entry is cached as 0; each rang once.
  int zero_pairs = 0;
  for (int f = 0; f < 16; ++f)
    for (int b = 0; b < 16; ++b)
      for (int w = 1; w <= 3; ++w) {
        std::int16_t i = overview.colour_cache[f][b][w];
        bool black = ega_palette[f][0] == 0 && ega_palette[f][1] == 0 && ega_palette[f][2] == 0 &&
                     ega_palette[b][0] == 0 && ega_palette[b][1] == 0 && ega_palette[b][2] == 0;
        if (i == 0 && !black) ++zero_pairs;
      }
  EXPECT_EQ(bells, zero_pairs);
  Snap s{test::read_file(dir + "/v.bin")};
  ASSERT_EQ(s.bytes.size(), 64768u);
  for (int i = 1; i < 256; ++i) EXPECT_NE(s.bytes[64000 + i * 3] + s.bytes[64001 + i * 3] + s.bytes[64002 + i * 3], 0);
}

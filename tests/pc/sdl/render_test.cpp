// The window's picture of the machine state, pixel for pixel: text mode from
// the font and the EGA colours, blink, the cursor, the pointer glyphs, and
// mode 13h through the palette.
#ifdef ZEB_HAVE_WINDOW
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/font.h"
#include "pc/machine.h"
#include "pc/sdl/render.h"
#include "pc/sdl/window.h"
#include "platform/mouse.h"
#include "support/run.h"

namespace {

using pc::sdl::BlinkPhase;

// The standard VGA text colours at 8 bits.
const std::uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

bool in_pointer_block(int col, int row, int pcol, int prow) {
  return col >= pcol && col <= pcol + 1 && row >= prow && row <= prow + 1;
}

// What a VGA shows at pixel (x, y) of the text screen.
std::uint32_t expected_text_pixel(int x, int y, BlinkPhase ph) {
  const int col = x / 8, row = y / 16, gx = x % 8, gy = y % 16;
  const std::uint8_t ch = pc::machine.text[row * 160 + col * 2];
  const std::uint8_t attr = pc::machine.text[row * 160 + col * 2 + 1];
  const auto& m = pc::machine;
  // With blinking disabled bit 7 is the background's bright bit instead.
  const bool blinks = m.blink_enabled && (attr & 0x80);
  const std::uint32_t fg = kVga[attr & 15], bg = kVga[m.blink_enabled ? (attr >> 4) & 7 : attr >> 4];
  if (ph.cursor_on && m.cursor_row < 25 && m.cursor_col == col && m.cursor_row == row &&
      (gy == 13 || gy == 14))
    return fg;
  // The pointer's glyphs are the machine's own; every other code is the
  // program's font.
  const std::uint8_t bits = (ch >= 204 && ch <= 207) ? m.font[ch * 16 + gy] : font_8x16[ch * 16 + gy];
  if (!(bits & (0x80 >> gx))) return bg;
  return (blinks && !ph.text_on) ? bg : fg;
}

class TextRender : public ::testing::Test {
 protected:
  void SetUp() override {
    // A real run leaves the pointer drawn over pixel (300, 200).
    ASSERT_EQ(test::play("to 300 200\npoll 30\n"), test::Ended::script);
    ASSERT_EQ(pointer.prev_x, 300);
    pcol = pointer.col;
    prow = pointer.row;
    static const std::uint8_t attrs[] = {0x07, 0x1F, 0x4E, 0x8F, 0xF1, 0x70, 0xC3, 0x2A};
    int i = 0;
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        if (in_pointer_block(col, row, pcol, prow)) continue;
        pc::machine.text[row * 160 + col * 2] = static_cast<std::uint8_t>(i % 256);
        pc::machine.text[row * 160 + col * 2 + 1] = attrs[(i / 256) % 8];
        ++i;
      }
    ASSERT_GE(i, 256 * 7);
  }
  void expect_screen(BlinkPhase ph, const char* what) {
    std::vector<std::uint32_t> out(640 * 400, 0xDEADBEEF);
    pc::sdl::render_screen(pc::machine, ph, out.data());
    int bad = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 640; ++x)
        if (out[y * 640 + x] != expected_text_pixel(x, y, ph) && ++bad <= 5)
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                        << out[y * 640 + x] << ", expected " << expected_text_pixel(x, y, ph);
    EXPECT_EQ(bad, 0) << what;
  }
  int pcol = 0, prow = 0;
};

TEST_F(TextRender, AllCharactersAttributesBlinkAndCursor) {
  pc::machine.cursor_col = 10;
  pc::machine.cursor_row = 5;
  expect_screen({true, true}, "blink on, cursor on");
  expect_screen({false, false}, "blink off, cursor off");
  expect_screen({true, false}, "blink on, cursor off");
  expect_screen({false, true}, "blink off, cursor on");
  // The cursor's underline is there in one phase and not in the other.
  std::vector<std::uint32_t> a(640 * 400), b(640 * 400);
  pc::sdl::render_screen(pc::machine, {true, true}, a.data());
  pc::sdl::render_screen(pc::machine, {true, false}, b.data());
  int differ = 0;
  for (int i = 0; i < 640 * 400; ++i) differ += a[i] != b[i];
  EXPECT_GT(differ, 0);
  EXPECT_LE(differ, 16);
  pc::machine.cursor_row = 25;  // parked
  expect_screen({true, true}, "cursor parked");
  pc::sdl::render_screen(pc::machine, {true, false}, b.data());
  pc::sdl::render_screen(pc::machine, {true, true}, a.data());
  EXPECT_EQ(a, b);
}

// Blinking disabled (INT 10h AX=1003h BL=0, iCE colours): bright
// backgrounds in both phases of the blink.
TEST_F(TextRender, BlinkingDisabledGivesBrightBackgrounds) {
  pc::machine.cursor_row = 25;
  pc::bios_set_blink(false);
  expect_screen({true, true}, "bright backgrounds, blink on");
  expect_screen({false, true}, "bright backgrounds, blink off");
  std::vector<std::uint32_t> a(640 * 400), b(640 * 400);
  pc::sdl::render_screen(pc::machine, {true, true}, a.data());
  pc::sdl::render_screen(pc::machine, {false, true}, b.data());
  EXPECT_EQ(a, b);
  pc::machine.text[0] = ' ';
  pc::machine.text[1] = 0xE1;
  pc::sdl::render_screen(pc::machine, {false, true}, a.data());
  EXPECT_EQ(a[3 * 640 + 3], 0xFFFF55u);  // light yellow
}

TEST_F(TextRender, PointerArrowOverTheCellsUnderIt) {
  std::vector<std::uint32_t> out(640 * 400);
  pc::sdl::render_screen(pc::machine, {true, true}, out.data());
  // The hot spot is the arrow's outline (cleared: background) and the pixel
  // below right of it its body (foreground), in the piece's own Attribute.
  const std::uint8_t attr = pc::machine.text[prow * 160 + pcol * 2 + 1];
  EXPECT_EQ(pc::machine.text[prow * 160 + pcol * 2], 204);
  EXPECT_EQ(out[200 * 640 + 300], kVga[(attr >> 4) & 7]);
  EXPECT_EQ(out[201 * 640 + 301], kVga[attr & 15]);
  EXPECT_EQ(out[206 * 640 + 305], kVga[attr & 15]);
}

TEST(GraphicsRender, FramebufferThroughPalette) {
  pc::reset();
  pc::bios_set_mode(0x13);
  for (int i = 0; i < pc::GFX_BYTES; ++i) pc::machine.framebuffer[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  for (int k = 0; k < 256; ++k)
    pc::dac_set(k, static_cast<std::uint8_t>(k % 64), static_cast<std::uint8_t>((k * 3) % 64),
                static_cast<std::uint8_t>(63 - k % 64));
  auto widen = [](int v) { return static_cast<std::uint32_t>((v << 2) | (v >> 4)); };
  std::vector<std::uint32_t> out(640 * 400);
  for (int pass = 0; pass < 2; ++pass) {
    pc::sdl::render_screen(pc::machine, {true, true}, out.data());
    int bad = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 640; ++x) {
        const int k = pc::machine.framebuffer[(y / 2) * 320 + x / 2];
        const std::uint8_t* p = pc::machine.palette + k * 3;
        const std::uint32_t want = widen(p[0]) << 16 | widen(p[1]) << 8 | widen(p[2]);
        if (out[y * 640 + x] != want && ++bad <= 3)
          ADD_FAILURE() << x << "," << y << std::hex << " " << out[y * 640 + x] << " != " << want;
      }
    EXPECT_EQ(bad, 0);
    pc::dac_set(5, 63, 42, 21);  // a palette change shows in the next frame
  }
  EXPECT_EQ(widen(63), 255u);
  EXPECT_EQ(widen(42), 170u);
  EXPECT_EQ(widen(21), 85u);
}

TEST(WindowLayout, IntegerScaleLetterboxed) {
  struct Case {
    int w, h, scale, x, y;
  } cases[] = {{1280, 800, 2, 0, 0},   {640, 400, 1, 0, 0},   {1920, 1080, 2, 320, 140},
               {1000, 700, 1, 180, 150}, {1300, 1300, 2, 10, 250}, {2560, 1600, 4, 0, 0}};
  for (const Case& c : cases) {
    pc::sdl::Layout l = pc::sdl::layout_for(c.w, c.h);
    EXPECT_EQ(l.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(l.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(l.y, c.y) << c.w << "x" << c.h;
  }
}

}  // namespace
#endif

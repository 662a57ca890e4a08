/*
 * Turns the machine's screen memory into pixels without keeping any state between calls.
 * render_screen picks the mode and draws everything through the other two, which can also redraw
 * single cells or rows in the same buffer. None of them checks its ranges, so callers must pass
 * cells and rows that exist.
 */
#include "pc/sdl/render.h"

namespace pc::sdl {

void render_cell(const Machine& m, int col, int row, BlinkPhase phase, std::uint32_t* out,
                 int stride) {
  // Each cell is a character byte, then its attribute: with 80 columns, row 1, column 3 starts at
  // 166.
  const int i = row * TEXT_COLS * 2 + col * 2;
  const std::uint8_t ch = m.text[i];
  const std::uint8_t attr = m.text[i + 1];
  const std::uint32_t fg = text_rgb(attr & 0x0F);
  const std::uint32_t bg = text_rgb(text_background(m, attr));
  // Blinking hides the foreground in the off half of the cycle.
  const std::uint32_t shown_fg = (text_blinks(m, attr) && !phase.text_on) ? bg : fg;
  const bool cursor_here = phase.cursor_on && cursor_on_screen(m) && m.cursor_col == col &&
                           m.cursor_row == row;
  const std::uint8_t* glyph = m.font + ch * GLYPH_HEIGHT;
  std::uint32_t* p = out + row * GLYPH_HEIGHT * stride + col * GLYPH_WIDTH;
  for (int y = 0; y < GLYPH_HEIGHT; ++y, p += stride) {
    if (cursor_here && y >= CURSOR_TOP && y <= CURSOR_BOTTOM) {
      // The cursor is drawn in the cell's foreground colour, blinking or not.
      for (int x = 0; x < GLYPH_WIDTH; ++x) p[x] = fg;
      continue;
    }
    const std::uint8_t bits = glyph[y];
    // Bit 7 is the leftmost pixel.
    for (int x = 0; x < GLYPH_WIDTH; ++x) p[x] = (bits & (0x80 >> x)) ? shown_fg : bg;
  }
}

void render_gfx_rows(const Machine& m, int y0, int y1, std::uint32_t* out) {
  // Converting the palette once per call leaves one table lookup per pixel.
  std::uint32_t lut[256];
  for (int k = 0; k < 256; ++k)
    lut[k] = dac_rgb(m.palette[k * 3], m.palette[k * 3 + 1], m.palette[k * 3 + 2]);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* src = m.framebuffer + y * GFX_WIDTH;
    std::uint32_t* a = out + (2 * y) * SCREEN_WIDTH;
    std::uint32_t* b = a + SCREEN_WIDTH;
    for (int x = 0; x < GFX_WIDTH; ++x) {
      const std::uint32_t c = lut[src[x]];
      a[2 * x] = a[2 * x + 1] = b[2 * x] = b[2 * x + 1] = c;
    }
  }
}

void render_screen(const Machine& m, BlinkPhase phase, std::uint32_t* out) {
  if (m.video_mode == 0x13) {
    render_gfx_rows(m, 0, GFX_HEIGHT, out);
    return;
  }
  for (int row = 0; row < TEXT_ROWS; ++row)
    for (int col = 0; col < TEXT_COLS; ++col) render_cell(m, col, row, phase, out);
}

}  // namespace pc::sdl

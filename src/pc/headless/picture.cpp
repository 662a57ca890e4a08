/*
 * Builds the whole image in memory in one pass over the screen's pixels: each is looked up in the
 * machine's state, through the framebuffer or through text cell and font, and its palette entry
 * becomes three bytes after the header.
 */
#include "pc/headless/picture.h"

#include <cstdio>

namespace pc {

namespace {

void put(std::uint8_t* p, const std::uint8_t* dac) {
  p[0] = dac_to_8bit(dac[0]);
  p[1] = dac_to_8bit(dac[1]);
  p[2] = dac_to_8bit(dac[2]);
}

}  // namespace

std::vector<std::uint8_t> screen_picture(const Machine& m) {
  char header[32];
  const int n = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", SCREEN_WIDTH, SCREEN_HEIGHT);
  std::vector<std::uint8_t> out(header, header + n);
  out.resize(out.size() + SCREEN_WIDTH * SCREEN_HEIGHT * 3);
  std::uint8_t* pixels = out.data() + n;
  for (int y = 0; y < SCREEN_HEIGHT; ++y)
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      std::uint8_t* p = pixels + (y * SCREEN_WIDTH + x) * 3;
      if (m.video_mode == 0x13) {
        // Screen pixel (5, 3) shows framebuffer column 2 of row 1.
        put(p, m.palette + m.framebuffer[(y / 2) * GFX_WIDTH + x / 2] * 3);
        continue;
      }
      // Pixel (17, 33) falls in column 2 of text row 2, at glyph row 1.
      const int i = (y / GLYPH_HEIGHT) * TEXT_COLS * 2 + (x / GLYPH_WIDTH) * 2;
      const std::uint8_t ch = m.text[i], attr = m.text[i + 1];
      const bool set = m.font[ch * GLYPH_HEIGHT + y % GLYPH_HEIGHT] & (0x80 >> (x % GLYPH_WIDTH));
      put(p, ega_palette[set ? attr & 0x0F : text_background(m, attr)]);
    }
  return out;
}

}  // namespace pc

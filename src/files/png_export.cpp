#include "files/png_export.h"

#include <png.h>

#include "core/ice_colours.h"
#include "pc/machine.h"

int picture_rows() {
  for (int r = CANVAS_ROWS - 1; r > 0; --r)
    for (int c = 0; c < CANVAS_COLS; ++c)
      if (cell_is_visible(c, r)) return r + 1;
  return 1;
}

std::vector<std::uint8_t> picture_pixels(int rows) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(rows) * GLYPH_HEIGHT * PNG_WIDTH);
  // The program's own font as built: the pointer's glyphs in the adapter's
  // copy are no part of the picture.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < CANVAS_COLS; ++c) {
      const std::uint8_t* cell = canvas_cell(c, r);
      const std::uint8_t fg = cell[1] & 0x0F;
      const std::uint8_t bg = static_cast<std::uint8_t>(shown_background(cell[1]));
      const std::uint8_t* glyph = font_8x16 + cell[0] * GLYPH_HEIGHT;
      for (int y = 0; y < GLYPH_HEIGHT; ++y) {
        std::uint8_t* out = px.data() + (static_cast<std::size_t>(r) * GLYPH_HEIGHT + y) * PNG_WIDTH + c * GLYPH_WIDTH;
        for (int x = 0; x < GLYPH_WIDTH; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? fg : bg;
      }
    }
  return px;
}

bool picture_png(std::vector<std::uint8_t>& out, std::string& error) {
  const int rows = picture_rows();
  const std::vector<std::uint8_t> px = picture_pixels(rows);
  // The 16 text colours.
  png_byte colours[16 * 3];
  for (int i = 0; i < 16 * 3; ++i) colours[i] = pc::dac_to_8bit(pc::ega_palette[i / 3][i % 3]);
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = PNG_WIDTH;
  img.height = static_cast<png_uint_32>(rows * GLYPH_HEIGHT);
  img.format = PNG_FORMAT_RGB_COLORMAP;
  img.colormap_entries = 16;
  // Room for the largest PNG the image can make, so that it is encoded once.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(img);
  out.resize(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), PNG_WIDTH, colours)) {
    error = img.message;
    png_image_free(&img);
    return false;
  }
  out.resize(size);
  return true;
}

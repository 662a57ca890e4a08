// Draws the program's icon with its own font: "ZEB" in three colours of the
// text palette over black, above a strip of all sixteen colours as the
// editor's colour row shows them. Run at build time: zeb_icon OUT.png
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "pc/font.h"

namespace {

constexpr int kSize = 64;   // pixels, square
constexpr int kScale = 2;   // each glyph pixel as 2 x 2
constexpr int kTextTop = 8;
constexpr int kStripTop = 48, kStripHeight = 8;

// The sixteen text colours, 8 bits a channel.
constexpr std::uint8_t kColours[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

void put(std::vector<std::uint8_t>& rgb, int x, int y, int colour) {
  std::uint8_t* p = &rgb[(y * kSize + x) * 3];
  for (int i = 0; i < 3; ++i) p[i] = kColours[colour][i];
}

void draw_glyph(std::vector<std::uint8_t>& rgb, unsigned char ch, int left, int top, int colour) {
  for (int gy = 0; gy < GLYPH_HEIGHT; ++gy) {
    const std::uint8_t bits = font_8x16[ch * GLYPH_HEIGHT + gy];
    for (int gx = 0; gx < GLYPH_WIDTH; ++gx)
      if (bits & (0x80 >> gx))
        for (int s = 0; s < kScale * kScale; ++s) put(rgb, left + gx * kScale + s % kScale, top + gy * kScale + s / kScale, colour);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zeb_icon OUT.png\n");
    return 2;
  }
  std::vector<std::uint8_t> rgb(kSize * kSize * 3, 0);
  const char text[] = "ZEB";
  const int colours[] = {14, 11, 13};
  const int left = (kSize - 3 * GLYPH_WIDTH * kScale) / 2;
  for (int i = 0; i < 3; ++i) draw_glyph(rgb, static_cast<unsigned char>(text[i]), left + i * GLYPH_WIDTH * kScale, kTextTop, colours[i]);
  for (int x = 0; x < kSize; ++x)
    for (int y = kStripTop; y < kStripTop + kStripHeight; ++y) put(rgb, x, y, x * 16 / kSize);

  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "zeb_icon: cannot write %s\n", argv[1]);
    std::fclose(f);
    return 1;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kSize; ++y) png_write_row(png, &rgb[y * kSize * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 ? 0 : 1;
}

// The PNG encoder against the one the program had before, libpng's
// simplified writer fed one colour index a pixel: every picture decodes to
// the same pixels (the compressed bytes may differ), as a 4-bit palette
// image, on the corpus and on every character in every colour.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ice_colours.h"
#include "files/files_fixture.h"
#include "files/png_export.h"
#include "pc/machine.h"
#include "support/ansilove.h"
#include "support/corpus.h"

namespace {

// The earlier encoder: the picture drawn a pixel at a time into a buffer of
// indices, which libpng turns into a PNG.
std::vector<std::uint8_t> earlier_png() {
  const int rows = picture_rows();
  std::vector<std::uint8_t> px(static_cast<std::size_t>(rows) * GLYPH_HEIGHT * PNG_WIDTH);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < CANVAS_COLS; ++c) {
      const std::uint8_t* cell = canvas_cell(c, r);
      const std::uint8_t fg = cell[1] & 0x0F;
      const std::uint8_t bg = static_cast<std::uint8_t>(shown_background(cell[1]));
      const std::uint8_t* glyph = font_8x16 + cell[0] * GLYPH_HEIGHT;
      for (int y = 0; y < GLYPH_HEIGHT; ++y)
        for (int x = 0; x < GLYPH_WIDTH; ++x)
          px[(static_cast<std::size_t>(r) * GLYPH_HEIGHT + y) * PNG_WIDTH + c * GLYPH_WIDTH + x] =
              (glyph[y] & (0x80 >> x)) ? fg : bg;
    }
  png_byte colours[16 * 3];
  for (int i = 0; i < 16 * 3; ++i) colours[i] = pc::dac_to_8bit(pc::ega_palette[i / 3][i % 3]);
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = PNG_WIDTH;
  img.height = static_cast<png_uint_32>(rows * GLYPH_HEIGHT);
  img.format = PNG_FORMAT_RGB_COLORMAP;
  img.colormap_entries = 16;
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(img);
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), PNG_WIDTH, colours)) return {};
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> current_png() {
  std::vector<std::uint8_t> out;
  std::string error;
  const bool ok = write_picture_png(
      [](const std::uint8_t* data, std::size_t n, void* to) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(to);
        v->insert(v->end(), data, data + n);
        return true;
      },
      &out, error);
  EXPECT_TRUE(ok) << error;
  return out;
}

// The bit depth and colour type from the header.
std::pair<int, int> depth_and_type(const std::vector<std::uint8_t>& png) {
  if (png.size() < 33 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return {-1, -1};
  return {png[24], png[25]};
}

// Empty when both PNGs decode to the same picture, else where they differ.
std::string difference(const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& earlier) {
  test::Image a, b;
  std::string error;
  if (!test::decode_png(ours, a, &error)) return "ours does not decode: " + error;
  if (!test::decode_png(earlier, b, &error)) return "the earlier does not decode: " + error;
  if (a.width != b.width || a.height != b.height)
    return std::to_string(a.width) + "x" + std::to_string(a.height) + " against " + std::to_string(b.width) + "x" +
           std::to_string(b.height);
  const std::string cell = test::first_cell_difference(a, b, CANVAS_COLS);
  return cell.empty() ? "" : "first at " + cell;
}

class PngExport : public test::FilesTest {};

TEST_F(PngExport, EveryCorpusPictureHasTheEarlierPixels) {
  const auto files = test::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpus_dir();
  for (const auto& f : files) {
    set_file_name(f.c_str());
    ASSERT_TRUE(read_ansi()) << f;
    const std::vector<std::uint8_t> ours = current_png();
    EXPECT_EQ(difference(ours, earlier_png()), "") << f.filename();
    EXPECT_EQ(depth_and_type(ours), std::make_pair(4, 3)) << f.filename();
  }
}

// All 256 characters in all 256 attributes, one to a cell down 400 rows and
// across column 79 too, with iCE colours off (blink shown lit) and on
// (bright backgrounds).
TEST_F(PngExport, EveryCharacterInEveryColourHasTheEarlierPixels) {
  for (int i = 0; i < CANVAS_ROWS * CANVAS_COLS; ++i)
    cell(i % CANVAS_COLS, i / CANVAS_COLS, static_cast<std::uint8_t>(i % 256),
         static_cast<std::uint8_t>((i / 256 + i * 7) % 256));
  for (bool ice : {false, true}) {
    set_ice_colours(ice);
    const std::vector<std::uint8_t> ours = current_png();
    EXPECT_EQ(difference(ours, earlier_png()), "") << (ice ? "iCE" : "blink");
    test::Image img;
    ASSERT_TRUE(test::decode_png(ours, img));
    EXPECT_EQ(img.height, CANVAS_ROWS * GLYPH_HEIGHT);
  }
}

TEST_F(PngExport, AnEmptyPictureIsOneRowHigh) {
  test::Image img;
  ASSERT_TRUE(test::decode_png(current_png(), img));
  EXPECT_EQ(img.width, PNG_WIDTH);
  EXPECT_EQ(img.height, GLYPH_HEIGHT);
  EXPECT_EQ(difference(current_png(), earlier_png()), "");
}

// A sink that refuses its bytes ends the encoding with a failure, and is
// not called again after it refused.
TEST_F(PngExport, ARefusedWriteFailsTheEncoding) {
  text(0, 399, "x", 0x0F);
  struct Count {
    int calls = 0;
    int after_refusal = 0;
  } count;
  std::string error;
  const bool ok = write_picture_png(
      [](const std::uint8_t*, std::size_t, void* c) {
        auto* k = static_cast<Count*>(c);
        if (++k->calls > 3) ++k->after_refusal;
        return k->calls < 3;
      },
      &count, error);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(count.after_refusal, 0);
}

}  // namespace

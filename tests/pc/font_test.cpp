// The built-in font is the IBM VGA font, put together from console-data
// fonts glyph for glyph, in code page 437 order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/font.h"
#include "support/ansilove.h"
#include "support/run.h"

namespace {

// The 256 glyphs of a console-data font, 16 bytes each; empty when the
// file is absent.
std::vector<unsigned char> console_glyphs(const std::string& name) {
  const std::string path = "/usr/share/consolefonts/" + name;
  if (access(path.c_str(), R_OK) != 0) return {};
  std::vector<unsigned char> psf;
  FILE* f = popen(("gzip -dc " + path).c_str(), "r");
  if (!f) return {};
  unsigned char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) psf.insert(psf.end(), buf, buf + n);
  pclose(f);
  std::size_t offset = 0;
  if (psf.size() > 4 && psf[0] == 0x36 && psf[1] == 0x04) {
    EXPECT_EQ(psf[3], 16);
    offset = 4;
  } else {
    EXPECT_GT(psf.size(), 32u);
    EXPECT_EQ(psf[0], 0x72);
    EXPECT_EQ(psf[24], 16);
    offset = psf[8];
  }
  if (psf.size() < offset + 4096) return {};
  return std::vector<unsigned char>(psf.begin() + static_cast<long>(offset), psf.begin() + static_cast<long>(offset) + 4096);
}

}  // namespace

TEST(Font, IsTheConsoleDataFontInCodePage437Order) {
  // cp865 holds the VGA glyphs but at four codes, where the Nordic code page
  // has other characters; those come from two other fonts.
  const std::vector<unsigned char> base = console_glyphs("cp865-8x16.psf.gz");
  const std::vector<unsigned char> turkish = console_glyphs("cp857-8x16.psf.gz");
  const std::vector<unsigned char> latin = console_glyphs("iso08.f16.psf.gz");
  if (base.empty() || turkish.empty() || latin.empty())
    GTEST_SKIP() << "console-data's fonts are absent (console-data is not installed)";
  struct Patch {
    int code;
    const std::vector<unsigned char>* font;
    int from;
  } patches[] = {{0x8F, &turkish, 0x8F}, {0x9B, &latin, 0xA2}, {0x9D, &latin, 0xA5}, {0xAF, &turkish, 0xAF}};
  for (int g = 0; g < 256; ++g) {
    const unsigned char* want = base.data() + g * 16;
    for (const Patch& p : patches)
      if (p.code == g) want = p.font->data() + p.from * 16;
    for (int k = 0; k < 16; ++k) ASSERT_EQ(font_8x16[g * 16 + k], want[k]) << "glyph " << g << " row " << k;
  }
  // Code page 437: 219 is the full block, 32 the blank, 176-178 the shades.
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(font_8x16[219 * 16 + k], 0xFF);
    EXPECT_EQ(font_8x16[32 * 16 + k], 0x00);
  }
  for (int g = 176; g <= 178; ++g) {
    int bits = 0;
    for (int k = 0; k < 16; ++k) bits += __builtin_popcount(font_8x16[g * 16 + k]);
    EXPECT_GT(bits, 16) << g;
    EXPECT_LT(bits, 112) << g;
  }
}

// ansilove's built-in font is the IBM VGA's: every one of the 256 glyphs it
// draws for a binary file of all codes, bright white on black, is ours bit
// for bit.
TEST(Font, EveryGlyphIsAnsiloveVgaGlyph) {
  if (!test::have_ansilove()) GTEST_SKIP() << "ansilove is not installed (scripts/install-deps.sh installs it)";
  const std::string dir = test::temp_dir();
  // Four whole rows of 80 cells: ansilove draws whole rows only.
  std::string bin;
  for (int i = 0; i < 320; ++i) {
    bin.push_back(static_cast<char>(i < 256 ? i : 0x20));
    bin.push_back(0x0F);
  }
  test::write_file(dir + "/all.bin", bin);
  ASSERT_TRUE(test::ansilove(dir + "/all.bin", dir + "/all.png", "-c 80"));
  test::Image img;
  std::string error;
  ASSERT_TRUE(test::read_png(dir + "/all.png", img, &error)) << error;
  ASSERT_EQ(img.width, 640);
  ASSERT_GE(img.height, 64);
  int differing = 0;
  for (int g = 0; g < 256; ++g) {
    const int x0 = (g % 80) * 8, y0 = (g / 80) * 16;
    for (int k = 0; k < 16; ++k) {
      unsigned drawn = 0;
      for (int x = 0; x < 8; ++x)
        if (img.at(x0 + x, y0 + k) != 0) drawn |= 0x80u >> x;
      if (drawn != font_8x16[g * 16 + k]) {
        ADD_FAILURE() << "glyph " << std::hex << g << "h row " << std::dec << k << ": ansilove draws "
                      << drawn << ", the font has " << int{font_8x16[g * 16 + k]};
        ++differing;
        break;
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

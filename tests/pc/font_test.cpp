// The built-in font is the console-data font, glyph for glyph, in code page
// 437 order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/font.h"

TEST(Font, IsTheConsoleDataFontInCodePage437Order) {
  const char* path = "/usr/share/consolefonts/default8x16.psf.gz";
  if (access(path, R_OK) != 0) GTEST_SKIP() << path << " is absent (console-data is not installed)";
  std::vector<unsigned char> psf;
  FILE* f = popen((std::string("gzip -dc ") + path).c_str(), "r");
  ASSERT_NE(f, nullptr);
  unsigned char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) psf.insert(psf.end(), buf, buf + n);
  pclose(f);
  std::size_t offset = 0;
  if (psf.size() > 4 && psf[0] == 0x36 && psf[1] == 0x04) {
    ASSERT_EQ(psf[3], 16);
    offset = 4;
  } else {
    ASSERT_GT(psf.size(), 32u);
    ASSERT_EQ(psf[0], 0x72);
    ASSERT_EQ(psf[24], 16);
    offset = psf[8];
  }
  ASSERT_GE(psf.size(), offset + 4096);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(font_8x16[i], psf[offset + i]) << "glyph " << i / 16 << " row " << i % 16;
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

// The scripted run's `picture` line: the screen as a VGA shows it, with bit
// 7 blinking (shown lit) or, with blinking disabled, a bright background.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "pc/headless/picture.h"
#include "pc/machine.h"
#include "support/run.h"

namespace {

using Rgb = std::array<int, 3>;

constexpr int HEADER = 15;  // "P6\n640 400\n255\n"

Rgb at(const std::vector<std::uint8_t>& ppm, int x, int y) {
  const std::size_t i = HEADER + (static_cast<std::size_t>(y) * 640 + x) * 3;
  return {ppm[i], ppm[i + 1], ppm[i + 2]};
}

TEST(Picture, TextWithAndWithoutBlinking) {
  pc::reset();
  pc::machine.text[0] = ' ';
  pc::machine.text[1] = 0xC9;           // blinking on red, or on light red
  pc::machine.text[2] = 0xDB;
  pc::machine.text[3] = 0x9E;           // a blinking yellow block, shown lit
  pc::machine.text[160 * 24 + 158] = ' ';
  pc::machine.text[160 * 24 + 159] = 0x17;
  std::vector<std::uint8_t> p = pc::screen_picture(pc::machine);
  ASSERT_EQ(p.size(), HEADER + 640u * 400 * 3);
  EXPECT_EQ(std::string(p.begin(), p.begin() + HEADER), "P6\n640 400\n255\n");
  EXPECT_EQ(at(p, 3, 3), (Rgb{0xAA, 0, 0}));
  EXPECT_EQ(at(p, 12, 5), (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(at(p, 639, 399), (Rgb{0, 0, 0xAA}));
  pc::bios_set_blink(false);
  p = pc::screen_picture(pc::machine);
  EXPECT_EQ(at(p, 3, 3), (Rgb{0xFF, 0x55, 0x55}));
  EXPECT_EQ(at(p, 12, 5), (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(at(p, 639, 399), (Rgb{0, 0, 0xAA}));
}

TEST(Picture, GraphicsThroughThePalette) {
  pc::reset();
  pc::bios_set_mode(0x13);
  pc::dac_set(7, 63, 0, 21);
  pc::bios_put_pixel(10, 20, 7);
  const std::vector<std::uint8_t> p = pc::screen_picture(pc::machine);
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(at(p, 20 + dx, 40 + dy), (Rgb{0xFF, 0, 0x55}));
  EXPECT_EQ(at(p, 22, 40), (Rgb{0, 0, 0}));
}

// Through a scripted run: Alt+I, then the picture shows a Canvas cell with
// bit 7 on a bright background.
TEST(Picture, ScriptLineShowsIceColours) {
  const std::string dir = test::temp_dir();
  test::Hooks hooks;
  hooks.after_start = [] {
    canvas_cell(4, 0)[0] = ' ';
    canvas_cell(4, 0)[1] = 0xA0;  // light green with iCE colours
    redraw_screen();
  };
  ASSERT_EQ(test::play_hooked("poll 100\npicture " + dir + "/before.ppm\nkey 0x1700\npoll 30\npicture " + dir +
                                  "/after.ppm\n",
                              hooks),
            test::Ended::script);
  const std::vector<std::uint8_t> before = test::read_file(dir + "/before.ppm");
  const std::vector<std::uint8_t> after = test::read_file(dir + "/after.ppm");
  ASSERT_EQ(after.size(), HEADER + 640u * 400 * 3);
  ASSERT_EQ(before.size(), after.size());
  EXPECT_EQ(at(before, 4 * 8 + 3, 16 + 3), (Rgb{0, 0xAA, 0}));
  EXPECT_EQ(at(after, 4 * 8 + 3, 16 + 3), (Rgb{0x55, 0xFF, 0x55}));
}

}  // namespace

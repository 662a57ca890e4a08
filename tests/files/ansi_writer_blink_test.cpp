// The writer's cell rewrites keep what every cell shows: the blink bit's
// effect (a blinking full block shows its background half the time; in iCE
// colours bit 7 is a bright background) as well as the colours.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <random>
#include <sstream>
#include <vector>

#include "core/ice_colours.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/cell_look.h"
#include "files/files_fixture.h"

namespace {

using test::FilesTest;

class WriterKeepsLook : public FilesTest {};

// optimise_rows on one row after a first cell that sets P.
TEST_F(WriterKeepsLook, RewritesTable) {
  struct Case {
    const char* what;
    bool ice;
    std::uint8_t prev_ch, prev_attr, ch, attr;
    std::uint8_t want_ch, want_attr;
  } cases[] = {
      // Blinking on.
      {"steady block after a blinking cell of its foreground stays steady", false, 'a', 0x8C, 0xDB, 0x0C, 0xDB, 0x0C},
      {"blinking block after a blank keeps its blink and background", false, ' ', 0x0F, 0xDB, 0x9C, 0xDB, 0x9C},
      {"blinking block of prev background stays a blinking block", false, 'a', 0x4E, 0xDB, 0x84, 0xDB, 0x84},
      {"blinking block like prev takes prev attr", false, 'a', 0x9C, 0xDB, 0x9C, 0xDB, 0x9C},
      {"steady block after a steady cell still takes prev attr", false, 'a', 0x1C, 0xDB, 0x0C, 0xDB, 0x1C},
      {"blank is no block of a blinking prev's foreground", false, 'a', 0x83, ' ', 0x30, ' ', 0x33},
      {"blank's own blink is still dropped", false, 'a', 0x0E, ' ', 0xA7, ' ', 0x2E},
      {"half block after a blinking prev in swapped colours stays", false, 'a', 0x94, 0xDC, 0x41, 0xDC, 0x41},
      {"blinking half block in swapped colours stays", false, 'a', 0x14, 0xDC, 0xC1, 0xDC, 0xC1},
      {"steady half block in swapped colours still swaps", false, 'a', 0x14, 0xDC, 0x41, 0xDF, 0x14},
      // iCE colours: bit 7 is the bright bit of the background.
      {"iCE: blank keeps its bright background", true, 'a', 0x0E, ' ', 0xA7, ' ', 0xAE},
      {"iCE: blank on prev's bright background takes prev attr", true, 'a', 0xAE, ' ', 0xA1, ' ', 0xAE},
      {"iCE: blank on bright black is not black", true, 'a', 0x0E, ' ', 0x80, ' ', 0x8E},
      {"iCE: blank on a bright colour of prev's foreground is a block", true, 'a', 0x0A, ' ', 0xA0, 0xDB, 0x0A},
      {"iCE: block takes prev's bright background", true, 'a', 0xAE, 0xDB, 0x49, 0xDB, 0xA9},
      {"iCE: block of prev's bright background is a blank", true, 'a', 0xCE, 0xDB, 0x0C, ' ', 0xCE},
      {"iCE: a dark glyph on its bright colour shows", true, 'a', 0x0F, 'Q', 0x91, 'Q', 0x91},
      {"iCE: bright half blocks swap", true, 'a', 0x9C, 0xDC, 0xC9, 0xDF, 0x9C},
  };
  for (const Case& c : cases) {
    SetUp();
    set_ice_colours(c.ice);
    cell(0, 0, c.prev_ch, c.prev_attr);
    cell(1, 0, c.ch, c.attr);
    optimise_rows(1);
    EXPECT_EQ(ch_at(1, 0), c.want_ch) << c.what;
    EXPECT_EQ(attr_at(1, 0), c.want_attr) << c.what;
  }
}

// A black full block at the start of a row whose attribute equals that of
// the row above's column 79 is not written as it stands: the colour in
// force there is that of the last cell written, which would show it.
TEST_F(WriterKeepsLook, BlackBlockAtRowStartIsSkipped) {
  // Blinking black blocks on red (black: they count as showing nothing).
  cell(0, 0, 'a', 0x0C);
  cell(79, 0, 0xDB, 0xC0);
  cell(0, 1, 0xDB, 0xC0);
  cell(1, 1, 'b', 0x0C);
  set_file_name(path("b.ans").c_str());
  ASSERT_TRUE(write_ansi());
  EXPECT_EQ(shown(bytes(path("b.ans"))), shown("\x1b[0;1m\x1b[31ma\r\n\x1b[Cb\r\n\x1b[0m\x1a"));
}

// read(write(C)) shows what C shows, cell for cell in both blink phases,
// for many random pictures of cells that the rewrites act on, with iCE
// colours off and on.
TEST_F(WriterKeepsLook, RoundTripShowsTheSame) {
  const std::uint8_t chars[] = {' ', ' ', 0x00, 0xFF, 0xDB, 0xDB, 0xDB, 0xB0, 0xB1, 0xB2, 0xDC, 0xDD, 0xDE, 0xDF, 'a'};
  const std::uint8_t fgs[] = {0, 1, 4, 9, 12};
  const std::uint8_t bgs[] = {0, 1, 4};
  constexpr int kRows = 3, kPictures = 1000;
  std::mt19937 rng(14);
  for (bool ice : {false, true}) {
    SetUp();
    // Saves sync their file: on a memory file system that costs nothing.
    std::string file = path("p.ans");
    if (access("/dev/shm", W_OK) == 0) file = "/dev/shm/zeb-writer-look-" + std::to_string(getpid()) + ".ans";
    int different = 0;
    for (int n = 0; n < kPictures; ++n) {
      clear_canvas(0x0F);
      set_ice_colours(ice);
      std::vector<std::uint8_t> before(kRows * 160);
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 80; ++c) {
          const std::uint8_t a = static_cast<std::uint8_t>(fgs[rng() % 5] | bgs[rng() % 3] << 4 | (rng() % 3 == 0 ? 0x80 : 0));
          cell(c, r, chars[rng() % sizeof chars], a);
          before[r * 160 + c * 2] = ch_at(c, r);
          before[r * 160 + c * 2 + 1] = a;
        }
      set_file_name(file.c_str());
      ASSERT_TRUE(write_ansi());
      set_ice_colours(false);  // the file says what it needs
      ASSERT_TRUE(read_ansi());
      ASSERT_EQ(ice_colours_on(), ice);
      bool same = true;
      std::ostringstream where;
      for (int r = 0; r < kRows && same; ++r)
        for (int c = 0; c < CANVAS_COLS && same; ++c)
          for (bool phase : {true, false}) {
            const std::uint8_t ch0 = before[r * 160 + c * 2], a0 = before[r * 160 + c * 2 + 1];
            if (test::look(ch0, a0, ice, phase) == test::look(ch_at(c, r), attr_at(c, r), ice, phase)) continue;
            same = false;
            where << std::hex << "cell " << std::dec << c << "," << r << std::hex << ": " << int(ch0) << "/"
                  << int(a0) << " came back as " << int(ch_at(c, r)) << "/" << int(attr_at(c, r))
                  << (phase ? "" : " (hidden phase)");
            break;
          }
      if (!same && ++different <= 3) ADD_FAILURE() << (ice ? "iCE: " : "") << "picture " << n << ": " << where.str();
    }
    EXPECT_EQ(different, 0) << (ice ? "iCE" : "blinking") << ": of " << kPictures << " pictures";
    std::remove(file.c_str());
  }
}

}  // namespace

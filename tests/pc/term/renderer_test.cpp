/*
 * These tests check the terminal renderer by what its bytes do. A small terminal model replays the
 * output of draw() and cursor(), and its grid is compared with the frame that was asked for.
 * Renderer and model both keep state from one draw to the next, so every string drawn has to be
 * fed, in order, before the grid is looked at. The later tests build frames from the emulated PC's
 * text or graphics memory and check characters, colours and colour codes directly; each resets the
 * machine before setting it up.
 */
#include "pc/term/renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pc/font.h"
#include "pc/machine.h"

using pc::term::OutCell;
using pc::term::Renderer;

namespace {

// Just enough of a terminal (autowrap off) to replay what the renderer sends.
struct MiniTerm {
  int cols, rows;
  std::vector<OutCell> grid;
  // Zero-based, while the sequences count from 1; r and c must lie on the grid whenever a cell is
  // written.
  int r = 0, c = 0;
  std::uint32_t fg = 7, bg = 0;
  bool cursor_visible = true;

  // The grid starts as question marks in odd colours, not blanks, so a cell the first draw fails
  // to send shows up as a mismatch even where the frame is blank.
  MiniTerm(int w, int h) : cols(w), rows(h), grid(static_cast<std::size_t>(w * h), OutCell{U'?', 1, 2}) {}

  // ANSI and the PC swap the red and blue bits: ANSI 1 (red) is PC 4, ANSI 4 (blue) is PC 1.
  // Frames hold PC numbers, so codes are turned back before comparing.
  static std::uint32_t from_ansi(int a) {
    static const int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return static_cast<std::uint32_t>(pc_of_ansi[a]);
  }

  // Applies the parameters from left to right, so a 0 also undoes what came before it in the same
  // sequence. A code outside those handled here fails the test instead of being ignored.
  void sgr(const std::vector<int>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      int v = p[i];
      if (v == 0) { fg = 7; bg = 0; }
      else if (v >= 30 && v <= 37) fg = from_ansi(v - 30);
      else if (v >= 90 && v <= 97) fg = 8 + from_ansi(v - 90);
      else if (v >= 40 && v <= 47) bg = from_ansi(v - 40);
      else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
        // Kept in the frame's own form, the flag over 0xRRGGBB, which sets a direct colour apart
        // from a palette number.
        std::uint32_t rgb = pc::term::RGB_FLAG | static_cast<std::uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
        (v == 38 ? fg : bg) = rgb;
        // Steps over the 2 and the three components, which would otherwise be taken for codes of
        // their own.
        i += 4;
      } else {
        ADD_FAILURE() << "unexpected SGR " << v;
      }
    }
  }

  // With autowrap off the cursor stays on the last column after a character is written there, so
  // the renderer has to move explicitly to reach the next row.
  void put(char32_t ch) {
    ASSERT_TRUE(r >= 0 && r < rows && c >= 0 && c < cols) << r << "," << c;
    grid[static_cast<std::size_t>(r * cols + c)] = {ch, fg, bg};
    if (c < cols - 1) ++c;
  }

  void feed(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
      auto b = static_cast<unsigned char>(s[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, s.size());
        ASSERT_EQ(s[i + 1], '[');
        i += 2;
        bool priv = false;
        if (s[i] == '?') { priv = true; ++i; }
        std::vector<int> p;
        // -1 means no digit seen yet, which tells an omitted parameter from a written 0. In 6;11
        // the semicolon stores the 6 and the end of the digits stores the 11.
        int cur = -1;
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ';')) {
          if (s[i] == ';') { p.push_back(cur < 0 ? 0 : cur); cur = -1; }
          else cur = (cur < 0 ? 0 : cur * 10) + (s[i] - '0');
          ++i;
        }
        if (cur >= 0) p.push_back(cur);
        char f = s[i++];
        // For the moves a missing or zero count means 1.
        int n = p.empty() || p[0] == 0 ? 1 : p[0];
        if (priv) {
          ASSERT_EQ(p, std::vector<int>{25});
          cursor_visible = f == 'h';
          continue;
        }
        switch (f) {
          // Row comes first, and both count from 1: 6;11 goes to r 5, c 10.
          case 'H': r = (p.size() > 0 && p[0] ? p[0] : 1) - 1; c = (p.size() > 1 && p[1] ? p[1] : 1) - 1; break;
          case 'A': r -= n; break;
          case 'B': r += n; break;
          case 'C': c += n; break;
          case 'D': c -= n; break;
          case 'G': c = n - 1; break;
          case 'J': for (auto& g : grid) g = {U' ', 7, 0}; break;
          case 'm': sgr(p.empty() ? std::vector<int>{0} : p); break;
          default: ADD_FAILURE() << "unexpected final " << f;
        }
        // A real terminal would stop at the edge and hide a wrong distance; here it is a failure.
        ASSERT_TRUE(r >= 0 && r < rows && c >= 0 && c < cols) << "moved off screen " << f;
        continue;
      }
      if (b == '\r') { c = 0; ++i; continue; }
      // A line feed keeps the column; only a carriage return goes back to column 0.
      if (b == '\n') { ++r; ASSERT_LT(r, rows); ++i; continue; }
      if (b == '\b') { --c; ASSERT_GE(c, 0); ++i; continue; }
      ASSERT_GE(b, 0x20);
      char32_t u = b;
      int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      // The mask keeps the lead byte's payload bits, and each following byte adds six. For E2 96
      // 88: 2, then 0x96, then 0x2588.
      if (len > 1) u = b & (0x7F >> len);
      for (int k = 1; k < len; ++k) u = u << 6 | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
      i += static_cast<std::size_t>(len);
      put(u);
    }
  }

  // The visible picture equals the frame (a blank's foreground is invisible).
  void expect_shows(const std::vector<OutCell>& frame, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const OutCell& want = frame[static_cast<std::size_t>(y * w + x)];
        // The terminal may be wider than the frame, so the two are indexed with different row
        // lengths.
        const OutCell& got = grid[static_cast<std::size_t>(y * cols + x)];
        ASSERT_EQ(got.ch, want.ch) << "cell " << x << "," << y;
        ASSERT_EQ(got.bg, want.bg) << "cell " << x << "," << y;
        if (want.ch != U' ') {
          ASSERT_EQ(got.fg, want.fg) << "cell " << x << "," << y;
        }
      }
  }
};

std::vector<OutCell> random_frame(std::mt19937& rng, int n) {
  const char32_t chars[] = {U' ', U'a', U'#', 0x2591, 0x2588, 0x263A, 0x2580, U'Z'};
  std::vector<OutCell> f(static_cast<std::size_t>(n));
  for (auto& c : f) {
    c.ch = chars[rng() % 8];
    c.fg = rng() % 16;
    c.bg = rng() % 8;
    // Makes blanks on the same background equal cells, so no change consists of an invisible
    // foreground alone.
    if (c.ch == U' ') c.fg = c.bg;
  }
  return f;
}

TEST(TermRenderer, ReplayedOutputShowsEveryFrame) {
  // At 80 columns the frame's right edge is the terminal's and the cursor sticks there; at 100 it
  // moves on into column 80. The renderer has to track both.
  for (int term_cols : {80, 100}) {
    SCOPED_TRACE(term_cols);
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(42);
    Renderer r;
    r.resize(80, 25, term_cols);
    MiniTerm t(term_cols, 30);
    std::vector<OutCell> frame = random_frame(rng, 80 * 25);
    for (int round = 0; round < 60; ++round) {
      // Sparse changes, runs, and now and then a new picture.
      if (round % 20 == 19) {
        frame = random_frame(rng, 80 * 25);
      } else {
        int changes = 1 + static_cast<int>(rng() % 40);
        for (int k = 0; k < changes; ++k) {
          std::size_t at = rng() % frame.size();
          std::size_t run = 1 + rng() % 6;
          auto other = random_frame(rng, static_cast<int>(run));
          // Runs are laid over the linear array, so they can cross from one row into the next; one
          // that would pass the frame's end is cut.
          for (std::size_t j = 0; j < run && at + j < frame.size(); ++j) frame[at + j] = other[j];
        }
      }
      std::string out;
      r.draw(frame.data(), out);
      t.feed(out);
      t.expect_shows(frame, 80, 25);
      // An ASSERT in feed() or expect_shows() leaves only that function, so the loop has to be
      // stopped here.
      if (HasFatalFailure()) return;
      std::string again;
      r.draw(frame.data(), again);
      EXPECT_EQ(again, "") << "nothing changed, nothing sent";
    }
  }
}

// The steps depend on their order: each limit counts on the cursor and colours the step before
// left behind. The first allows 7 bytes for the move to 6;11, 5 for bright white (97) and 1 for
// the character, 13 in all.
TEST(TermRenderer, SmallChangesCostFewBytes) {
  Renderer r;
  r.resize(80, 25, 80);
  std::vector<OutCell> frame(80 * 25, OutCell{U' ', 0, 0});
  std::string out;
  r.draw(frame.data(), out);
  MiniTerm t(80, 25);
  t.feed(out);
  struct Step {
    int col, row;
    std::size_t max_bytes;
  } steps[] = {
      {10, 5, 13},  // absolute move, colour, one byte
      {11, 5, 3},   // right after the last one: the character, same colours
      {13, 5, 6},   // one cell gap: rewrite the blank or move right
      {0, 6, 5},    // next row start
      {40, 20, 14},
  };
  for (const Step& s : steps) {
    frame[static_cast<std::size_t>(s.row * 80 + s.col)] = {U'x', 15, 0};
    out.clear();
    r.draw(frame.data(), out);
    t.feed(out);
    t.expect_shows(frame, 80, 25);
    EXPECT_LE(out.size(), s.max_bytes) << s.col << "," << s.row << ": " << testing::PrintToString(out);
  }
}

TEST(TermRenderer, CursorShownWhereAskedAndHidden) {
  Renderer r;
  r.resize(80, 25, 80);
  std::vector<OutCell> frame(80 * 25, OutCell{U' ', 0, 1});
  MiniTerm t(80, 25);
  std::string out;
  r.draw(frame.data(), out);
  r.cursor(true, 12, 7, out);
  t.feed(out);
  EXPECT_TRUE(t.cursor_visible);
  EXPECT_EQ(t.c, 12);
  EXPECT_EQ(t.r, 7);
  // Drawing this cell takes the cursor to row 0, so the next cursor() must bring it back although
  // its arguments are the same as before.
  frame[3] = {U'q', 4, 1};
  out.clear();
  r.draw(frame.data(), out);
  r.cursor(true, 12, 7, out);
  t.feed(out);
  EXPECT_EQ(t.c, 12);
  EXPECT_EQ(t.r, 7);
  out.clear();
  r.cursor(true, 12, 7, out);
  EXPECT_EQ(out, "");
  r.cursor(false, 0, 0, out);
  t.feed(out);
  EXPECT_FALSE(t.cursor_visible);
}

TEST(TermRenderer, TextFrameColoursAndBlink) {
  pc::reset();
  std::uint8_t* cell = pc::machine.text;
  // The low four bits are the foreground, bits 4 to 6 the background and bit 7 blinking: 0x1E
  // gives 14 on 1, and 0xC9 gives 9 on 4, blinking.
  cell[0] = 'A'; cell[1] = 0x1E;     // yellow on blue
  cell[2] = 0x01; cell[3] = 0x07;    // smiley
  cell[4] = 'B'; cell[5] = 0xC9;     // blinking light blue on red
  cell[6] = 'C'; cell[7] = 0x44;     // invisible: red on red
  std::vector<OutCell> f(2000);
  EXPECT_TRUE(pc::term::build_text_frame(pc::machine, true, pc::term::Colours::Sixteen, f.data()));
  EXPECT_EQ(f[0], (OutCell{U'A', 14, 1}));
  EXPECT_EQ(f[1], (OutCell{0x263A, 7, 0}));
  EXPECT_EQ(f[2], (OutCell{U'B', 9, 4}));
  EXPECT_EQ(f[3].ch, U' ');
  pc::term::build_text_frame(pc::machine, false, pc::term::Colours::Sixteen, f.data());
  EXPECT_EQ(f[2].ch, U' ') << "the blink's off phase hides the foreground";
  EXPECT_EQ(f[2].bg, 4u);
  std::string sgr;
  // 9 is bright (8) plus PC blue (1), which is ANSI 4: 90 + 4 = 94. Brown, PC 6, is ANSI 3: 43 as
  // background, 33 as foreground.
  pc::term::append_sgr_colour(sgr, 9, false);
  sgr += ',';
  pc::term::append_sgr_colour(sgr, 6, true);
  sgr += ',';
  pc::term::append_sgr_colour(sgr, 6, false);
  EXPECT_EQ(sgr, "94,43,33");
}

// With blinking disabled (iCE colours) bit 7 is the background's bright bit:
// nothing blinks, and the bright background is sent as SGR 100-107.
TEST(TermRenderer, TextFrameWithBlinkingDisabled) {
  pc::reset();
  pc::bios_set_blink(false);
  std::uint8_t* cell = pc::machine.text;
  cell[0] = 'B'; cell[1] = 0xC9;     // light blue on light red
  cell[2] = ' '; cell[3] = 0x80;     // dark grey blank
  cell[4] = 'A'; cell[5] = 0x1E;     // yellow on blue, as ever
  std::vector<OutCell> f(2000);
  EXPECT_FALSE(pc::term::build_text_frame(pc::machine, true, pc::term::Colours::Sixteen, f.data()));
  EXPECT_EQ(f[0], (OutCell{U'B', 9, 12}));
  EXPECT_EQ(f[1].bg, 8u);
  EXPECT_EQ(f[2], (OutCell{U'A', 14, 1}));
  pc::term::build_text_frame(pc::machine, false, pc::term::Colours::Sixteen, f.data());
  EXPECT_EQ(f[0], (OutCell{U'B', 9, 12})) << "no off phase";
  std::string sgr;
  // 12 is bright plus PC red, ANSI 1, hence 101; 4 lacks the bright bit and stays in the 40s.
  pc::term::append_sgr_colour(sgr, 12, true);
  sgr += ',';
  pc::term::append_sgr_colour(sgr, 8, true);
  sgr += ',';
  pc::term::append_sgr_colour(sgr, 4, true);
  EXPECT_EQ(sgr, "101,100,41");
}

// The pointer's pieces show the cells they cover, the hot spot's cell with
// its colours swapped; a piece written over since, and the pointer's codes
// anywhere else, show what text memory holds.
TEST(TermRenderer, PointerShowsAsTheCellsItCovers) {
  pc::reset();
  auto at = [](int col, int row) { return pc::machine.text + (row * 80 + col) * 2; };
  // Character and attribute of the covered cells, in the order upper left, upper right, lower
  // left, lower right; the pieces in text memory carry the codes 204 to 207 in that order.
  const std::uint8_t under[4][2] = {{'A', 0x1E}, {'B', 0x4F}, {'C', 0x07}, {0x20, 0x00}};
  for (int piece = 0; piece < 4; ++piece) {
    at(3 + piece % 2, 2 + piece / 2)[0] = static_cast<std::uint8_t>(204 + piece);
    at(3 + piece % 2, 2 + piece / 2)[1] = 0x0F;
  }
  at(3, 3)[0] = 'x';  // the lower left piece was written over
  // The first piece's code, but away from the pointer: position as well as code has to match.
  at(50, 10)[0] = 204;
  pc::pointer_drawn(3, 2, 204, under);
  std::vector<OutCell> f(2000);
  pc::term::build_text_frame(pc::machine, true, pc::term::Colours::Sixteen, f.data());
  EXPECT_EQ(f[2 * 80 + 3], (OutCell{U'A', 1, 14})) << "hot spot: blue on yellow";
  EXPECT_EQ(f[2 * 80 + 4], (OutCell{U'B', 15, 4}));
  EXPECT_EQ(f[3 * 80 + 3].ch, U'x');
  EXPECT_EQ(f[3 * 80 + 4], (OutCell{U' ', 0, 0}));
  EXPECT_EQ(f[10 * 80 + 50].ch, 0x2560u) << "not the pointer: the code's own character";
  // Text memory still holds 204 at the hot spot; once the pointer is hidden, that byte is an
  // ordinary character again.
  pc::pointer_hidden();
  pc::term::build_text_frame(pc::machine, true, pc::term::Colours::Sixteen, f.data());
  EXPECT_EQ(f[2 * 80 + 3].ch, 0x2560u);
}

// Over a cell of one colour the swap would show nothing: the hot spot is
// a blank in white, or black over bright white.
TEST(TermRenderer, PointerOverOneColourStaysVisible) {
  pc::reset();
  // With blinking on, 0xFF would be 15 on 7, two colours; only without it is the cell white on
  // white.
  pc::bios_set_blink(false);
  struct Case {
    std::uint8_t attr;
    std::uint32_t shown;
  } cases[] = {{0x00, 15}, {0x44, 15}, {0xFF, 0}};
  for (const Case& c : cases) {
    // Only the hot spot's piece is put in text memory. Its Q must not appear: a blank is expected
    // in all three cases.
    const std::uint8_t under[4][2] = {{'Q', c.attr}, {0x20, 0x07}, {0x20, 0x07}, {0x20, 0x07}};
    pc::machine.text[0] = 204;
    pc::pointer_drawn(0, 0, 204, under);
    std::vector<OutCell> f(2000);
    pc::term::build_text_frame(pc::machine, true, pc::term::Colours::Sixteen, f.data());
    EXPECT_EQ(f[0].ch, U' ') << int(c.attr);
    EXPECT_EQ(f[0].bg, c.shown) << int(c.attr);
  }
}

// In 24-bit colour every colour is the VGA's own: brown, not olive, and
// light red with its green and blue.
TEST(TermRenderer, VgaColoursAsRgb) {
  pc::reset();
  pc::machine.text[0] = 'A';
  pc::machine.text[1] = 0x6C;  // light red on brown
  std::vector<OutCell> f(2000);
  pc::term::build_text_frame(pc::machine, true, pc::term::Colours::Vga, f.data());
  EXPECT_EQ(f[0], (OutCell{U'A', pc::term::RGB_FLAG | 0xFF5555, pc::term::RGB_FLAG | 0xAA5500}));
  std::string sgr;
  pc::term::append_sgr_colour(sgr, f[0].bg, true);
  EXPECT_EQ(sgr, "48;2;170;85;0");
}

TEST(TermRenderer, HalfBlocksFitTheTerminal) {
  int w, h;
  pc::term::halfblock_size(80, 25, w, h);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 25);
  pc::term::halfblock_size(200, 30, w, h);
  EXPECT_EQ(h, 30);
  // The picture keeps its proportions: 30 rows allow 80 * 30 / 25 = 96 columns, though 200 are
  // free.
  EXPECT_EQ(w, 96);
  pc::reset();
  pc::bios_set_mode(0x13);
  pc::dac_set(1, 63, 0, 0);
  // 200 pixel lines over 25 rows of two halves make 4 lines a half, so this band fills exactly the
  // upper halves of row 0. Its cells are upper half blocks, red over black.
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 4; ++y) pc::bios_put_pixel(x, y, 1);  // the top red band
  std::vector<OutCell> f(80 * 25);
  pc::term::build_halfblock_frame(pc::machine, 80, 25, f.data());
  EXPECT_EQ(f[0].ch, 0x2580u);
  EXPECT_EQ(f[0].fg, pc::term::RGB_FLAG | 0xFF0000);
  EXPECT_EQ(f[0].bg, pc::term::RGB_FLAG);
  // The first cell of row 1 has both halves black, so it is a blank and not a half block.
  EXPECT_EQ(f[80].ch, U' ');
}

}  // namespace

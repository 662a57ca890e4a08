// The ANSI writer, byte for byte: the dialect, the colour changes, the
// rewriting of the Canvas before and after a save.
#include <gtest/gtest.h>

#include <functional>

#include "files/ansi_writer.h"
#include "files/files_fixture.h"
#include "files/safe_save.h"

namespace {

using test::FilesTest;

// Checks the ANSI writer by drawing cells on the Canvas, then either saving the picture and
// comparing the bytes, or running one step of the writer alone and looking at what it leaves
// behind. The steps share state: optimise_rows rewrites Canvas cells in place, while find_row_ends
// and emit_attr keep their results in ansi_writer. The tables of cases therefore start from
// SetUp() for each entry, and only then draw or set what the case needs.
class AnsiWriter : public FilesTest {};

TEST_F(AnsiWriter, WholeFiles) {
  struct Case {
    const char* what;
    std::function<void()> draw;
    // A std::string, not a pointer, since the last case builds its text from a run of 80
    // characters.
    std::string file;
  } cases[] = {
      {"empty picture", [] {}, "\x1b[0;1m\x1b[0m\x1a"},
      {"Hi at 3, x at 10",
       [] {
         text(3, 0, "Hi", 0x0E);
         // Columns 5 to 9 make a gap of five, hence ESC[5C. The blue background is taken back with
         // ESC[40m before the CR LF.
         cell(10, 0, 'x', 0x1F);
       },
       "\x1b[0;1m\x1b[3C\x1b[33mHi\x1b[5C\x1b[37;44mx\x1b[40m\r\n\x1b[0m\x1a"},
      {"AB  C, then D in 0x8C",
       [] {
         text(0, 0, "AB", 0x07);
         // The two blanks before C are written in B's 0x07, so no colour change comes between
         // them.
         cell(4, 0, 'C', 0x07);
         // 0x8C is blink, bright and colour 4. Attributes count red as 4 and SGR counts it as 1,
         // so the sequence ends in 31, not 34.
         cell(0, 1, 'D', 0x8C);
       },
       "\x1b[0;1m\x1b[0mAB  C\r\n\x1b[5;1;31mD\r\n\x1b[0m\x1a"},
      {"an empty row between written rows",
       [] {
         cell(0, 0, 'a', 0x0F);
         cell(0, 2, 'b', 0x0F);
       },
       // Row 1's column 0 has the attribute of row 0's column 79: a literal blank.
       "\x1b[0;1ma\r\n \r\nb\r\n\x1b[0m\x1a"},
      {"a row whose only visible cell is in column 0 ends the file",
       [] {
         text(5, 0, "top", 0x0F);
         cell(0, 3, '#', 0x0F);
       },
       "\x1b[0;1m\x1b[5Ctop\r\n \r\n \r\n#\r\n\x1b[0m\x1a"},
      {"a blank on cyan after 0x03 is a full block without a colour change",
       [] {
         cell(0, 0, 'a', 0x03);
         // Background 3 is the foreground already in force, so byte 0xDB in 0x03 shows the same
         // cyan cell and saves a sequence.
         cell(1, 0, ' ', 0x30);
       },
       "\x1b[0;1m\x1b[0;36ma\xdb\r\n\x1b[0m\x1a"},
      {"a black letter on black never reaches the file",
       [] {
         cell(0, 0, 'A', 0x00);
         cell(1, 0, 'z', 0x0F);
       },
       "\x1b[0;1m\x1b[Cz\r\n\x1b[0m\x1a"},
      {"gap of four kept literally, gap of five is a cursor move",
       [] {
         cell(0, 0, 'a', 0x0F);
         cell(5, 0, 'b', 0x0F);
         // ESC[5C takes four bytes against five spaces; for the gap of four before b a move would
         // save nothing.
         cell(11, 0, 'c', 0x0F);
       },
       "\x1b[0;1ma    b\x1b[5Cc\r\n\x1b[0m\x1a"},
      {"control bytes are written raw",
       [] {
         cell(0, 0, 0x1A, 0x0F);
         cell(1, 0, 0x1B, 0x0F);
         cell(2, 0, 0x80, 0x0F);
       },
       "\x1b[0;1m\x1a\x1b\x80\r\n\x1b[0m\x1a"},
      // A row that shows something in column 80 ends there: the cursor wraps.
      {"a cell in column 80 ends its row without CR LF",
       [] { cell(79, 0, 'Z', 0x0F); },
       "\x1b[0;1m\x1b[79CZ\x1b[0m\x1a"},
      {"the row after column 80 starts where the wrap leaves the cursor",
       [] {
         cell(79, 0, 'Z', 0x1F);
         // Z's wrap has already put the cursor on row 1: a CR LF after it would push this cell
         // down to row 2.
         cell(0, 1, 'a', 0x0F);
         cell(79, 2, 'y', 0x0F);
         cell(2, 3, 'b', 0x0F);
         cell(8, 3, 'c', 0x0F);
       },
       // Row 3's first blanks have the attribute of row 2's column 79: literal.
       "\x1b[0;1m\x1b[79C\x1b[44mZ\x1b[40ma\r\n\x1b[79Cy  b\x1b[5Cc\r\n\x1b[0m\x1a"},
      {"a full row of 80", [] { text(0, 0, std::string(80, 'x'), 0x0F); },
       "\x1b[0;1m" + std::string(80, 'x') + "\x1b[0m\x1a"},
  };
  for (const Case& c : cases) {
    // gtest runs SetUp() once per test, not per table entry, so cells of the case before would
    // otherwise show up in this one's file.
    SetUp();
    c.draw();
    EXPECT_EQ(shown(save()), shown(c.file)) << c.what;
  }
}

TEST_F(AnsiWriter, EmitAttrSequences) {
  struct Case {
    // Bright and blink are only ever switched off by a reset, after which the rest is stated
    // again: 0x9E to 0x1E drops blink, so 0;1;33;44 repeats brightness and both colours. Without a
    // reset just the changes are written, as 0x0E to 0x1F gives 37;44.
    std::uint8_t from, to;
    const char* seq;
  } cases[] = {
      {0xFF, 0x0F, "\x1b[0;1m"}, {0x0F, 0x0E, "\x1b[33m"},      {0x0E, 0x1F, "\x1b[37;44m"},
      {0x07, 0x8C, "\x1b[5;1;31m"}, {0x0F, 0x01, "\x1b[0;34m"}, {0x07, 0x70, "\x1b[30;47m"},
      {0x8F, 0x0F, "\x1b[0;1m"}, {0x9E, 0x1E, "\x1b[0;1;33;44m"}, {0x0F, 0x07, "\x1b[0m"},
      {0x42, 0x42, ""},          {0x8F, 0x07, "\x1b[0m"},       {0x07, 0x16, "\x1b[33;44m"},
  };
  for (const Case& c : cases) {
    SetUp();
    safe_save::begin(path("seq").c_str());
    // Stands in for the attribute that earlier output would have left in force; emit_attr works
    // out the difference from it.
    ansi_writer.out_attr = c.from;
    emit_attr(c.to);
    EXPECT_EQ(ansi_writer.out_attr, c.to);
    // The file has to be committed before its bytes are read back below.
    ASSERT_TRUE(safe_save::commit());
    EXPECT_EQ(shown(bytes(path("seq"))), shown(c.seq)) << std::hex << int(c.from) << " -> " << int(c.to);
  }
}

// optimise_rows on one row after a first cell that sets P.
TEST_F(AnsiWriter, OptimiserRewrites) {
  // A rewrite must look the same while coming nearer to prev_attr. After 0x14, a lower half 0xDC
  // in 0x41 is blue below red; the upper half 0xDF in 0x14 is red above blue, the same picture
  // without a colour change. A bright foreground has no such partner: in 0x1C it is 12, which
  // differs from background 4.
  struct Case {
    const char* what;
    std::uint8_t prev_ch, prev_attr, ch, attr;
    std::uint8_t want_ch, want_attr;
  } cases[] = {
      {"blank on prev background takes prev attr", 'a', 0x1E, ' ', 0x13, ' ', 0x1E},
      {"blank takes prev foreground, blink dropped", 'a', 0x0E, ' ', 0xA7, ' ', 0x2E},
      {"blank on background = prev fg is a full block", 'a', 0x03, ' ', 0x30, 0xDB, 0x03},
      {"NUL and 0xFF count as blanks", 'a', 0x1E, 0xFF, 0x17, 0xFF, 0x1E},
      {"full block of prev fg takes prev attr", 'a', 0x1C, 0xDB, 0x0C, 0xDB, 0x1C},
      {"full block takes prev background", 'a', 0x2E, 0xDB, 0x49, 0xDB, 0x29},
      {"full block of prev background is a blank", 'a', 0x4E, 0xDB, 0x04, ' ', 0x4E},
      {"lower half in swapped colours", 'a', 0x14, 0xDC, 0x41, 0xDF, 0x14},
      {"light shade in swapped colours", 'a', 0x25, 0xB0, 0x52, 0xB2, 0x25},
      {"medium shade in swapped colours", 'a', 0x25, 0xB1, 0x52, 0xB1, 0x25},
      {"left half in swapped colours", 'a', 0x25, 0xDD, 0x52, 0xDE, 0x25},
      {"half block not swapped stays", 'a', 0x14, 0xDC, 0x42, 0xDC, 0x42},
      {"bright foreground never matches a background", 'a', 0x1C, 0xDC, 0x41, 0xDC, 0x41},
      {"invisible glyph becomes a blank", 'a', 0x0F, 'Q', 0x55, ' ', 0x5F},
      {"other characters are left alone", 'a', 0x1E, 'x', 0x13, 'x', 0x13},
  };
  for (const Case& c : cases) {
    SetUp();
    cell(0, 0, c.prev_ch, c.prev_attr);
    cell(1, 0, c.ch, c.attr);
    optimise_rows(1);
    EXPECT_EQ(ch_at(1, 0), c.want_ch) << c.what;
    EXPECT_EQ(attr_at(1, 0), c.want_attr) << c.what;
  }
}

TEST_F(AnsiWriter, OptimiserCarriesAttributeAcrossRowsWithoutBackground) {
  cell(79, 0, 'a', 0x9E);   // P at the end of row 0
  cell(0, 1, ' ', 0x00);    // blank on black: takes P with its background cleared
  // Both rows go in one call, because P passes from column 79 of row 0 to column 0 of row 1.
  optimise_rows(2);
  // 0x9E without its background bits (0x70) is 0x8E: the blink bit stays.
  EXPECT_EQ(attr_at(0, 1), 0x8E);
  cell(0, 3, ' ', 0x00);    // row 3 is beyond count: untouched
  EXPECT_EQ(attr_at(0, 3), 0x00);
}

TEST_F(AnsiWriter, SaveLeavesInvisibleCellsBlankEverywhere) {
  cell(0, 0, 'A', 0x00);
  // The block covers its whole cell, so background 7 never shows and foreground 0 makes it black.
  cell(40, 10, 0xDB, 0x70);    // black full block
  cell(79, 5, 'q', 0x00);      // column 79
  cell(10, 399, 0xFF, 0x0A);   // below last_row
  cell(3, 2, ' ', 0x40);       // visible: a red blank
  // Only the effect on the Canvas matters here; the returned bytes are not looked at.
  save();
  for (int r = 0; r < CANVAS_ROWS; ++r)
    for (int c = 0; c < CANVAS_COLS; ++c) {
      if (r == 2 && c == 3) continue;
      ASSERT_EQ(ch_at(c, r), 0x20) << c << "," << r;
      // Attributes count too: whatever the optimiser lent a blank must be back at 0x0F after the
      // save.
      ASSERT_EQ(attr_at(c, r), 0x0F) << c << "," << r;
    }
  EXPECT_EQ(attr_at(3, 2), 0x4F);  // the optimiser gave it the previous foreground
}

TEST_F(AnsiWriter, RowEndsAndLastRow) {
  find_row_ends();
  // -1 keeps an empty picture apart from one whose last row is row 0.
  EXPECT_EQ(ansi_writer.last_row, -1);
  cell(0, 7, 'x', 0x0F);
  cell(78, 3, 'y', 0x0F);
  cell(79, 5, 'z', 0x0F);
  cell(79, 9, ' ', 0x0F);  // a blank shows nothing
  find_row_ends();
  EXPECT_EQ(ansi_writer.last_row, 7);
  EXPECT_EQ(ansi_writer.row_end[3], 78);
  EXPECT_EQ(ansi_writer.row_end[5], 79);
  EXPECT_EQ(ansi_writer.row_end[7], 0);
  // Row 9 shows nothing and row 7 shows only column 0, yet both have 0 here, so row_end alone
  // cannot tell an empty row from a row of one cell.
  EXPECT_EQ(ansi_writer.row_end[9], 0);
  cell(79, 9, 'z', 0x0F);  // a row whose only visible cell is in column 80
  // The ends are worked out afresh from the Canvas, so the call is needed again after a cell
  // changes.
  find_row_ends();
  EXPECT_EQ(ansi_writer.last_row, 9);
  EXPECT_EQ(ansi_writer.row_end[9], 79);
}

}  // namespace

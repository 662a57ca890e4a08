// The block-pixel engine: glyph choice, colour choice, brush mode, merging.
#include <gtest/gtest.h>

#include <vector>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/state.h"
#include "pc/machine.h"
#include "tools/block_engine.h"
#include "tools/fill.h"

namespace {

constexpr int COL = 10, ROW = 5;  // the screen cell the cases paint into

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    core::reset_all_state();
    mode(0);
  }
  static void mode(int m, std::uint8_t brush = 0) {
    set_draw_mode(static_cast<std::int16_t>(m), brush);
    build_block_lookup();
  }
  static void put_target(std::uint8_t ch, std::uint8_t attr) {
    std::uint8_t* c = canvas_cell(COL, canvas.view_top + ROW - 1);
    c[0] = ch;
    c[1] = attr;
  }
  static std::uint8_t cell_ch() { return canvas_cell(COL, canvas.view_top + ROW - 1)[0]; }
  static std::uint8_t cell_attr() { return canvas_cell(COL, canvas.view_top + ROW - 1)[1]; }
  // Paints quadrants of the target cell (deferred), then flushes, with
  // write_through set so the result lands in the Canvas.
  static void paint(const std::vector<int>& quads) {
    canvas.write_through = 1;
    for (int q : quads) set_pixel(2 * COL + q % 2, 2 * ROW + q / 2, 1);
    flush_pixels();
    canvas.write_through = 0;
  }
};

enum : int { UL = 0, UR = 1, LL = 2, LR = 3 };

TEST_F(Engine, LookupTableEveryPatternEveryMode) {
  // ch / inverse for patterns 0-15, per mode (mode 4 equals mode 0).
  const char* expected[4] = {
      "20DB DFDC DFDC DFDC DCDF DDDE DB20 DB20 DCDF DB20 DEDD DB20 DCDF DB20 DB20 DB20",
      "20DB DFDC DFDC DFDC DCDF DB20 DB20 DB20 DCDF DB20 DB20 DB20 DCDF DB20 DB20 DB20",
      "20DB DDDE DEDD DB20 DDDE DDDE DB20 DB20 DEDD DB20 DEDD DB20 DB20 DB20 DB20 DB20",
      "20DB DB20 DB20 DB20 DB20 DB20 DB20 DB20 DB20 DB20 DB20 DB20 DB20 DB20 DB20 DB20",
  };
  for (int m = 0; m <= 4; ++m) {
    mode(m, 0xB1);
    std::string got;
    char buf[8];
    for (int p = 0; p < 16; ++p) {
      std::snprintf(buf, sizeof buf, "%s%02X%02X", p ? " " : "", engine.block_lookup[p][1],
                    engine.block_lookup[p][0]);
      got += buf;
    }
    EXPECT_EQ(got, expected[m == 4 ? 0 : m]) << "mode " << m;
  }
}

TEST_F(Engine, SplitCell) {
  struct Case {
    std::uint8_t ch, attr;
    std::uint8_t colours[4];
  } cases[] = {
      {0x20, 0x1E, {1, 1, 1, 1}},  {0xB1, 0x1E, {1, 1, 1, 1}}, {0xB0, 0x1E, {1, 1, 1, 1}},
      {0xB2, 0x1E, {14, 14, 14, 14}}, {0xDB, 0x9E, {14, 14, 14, 14}},
      {0xDC, 0x14, {1, 1, 4, 4}},  {0xDF, 0x14, {4, 4, 1, 1}},  {0xDD, 0x14, {4, 1, 4, 1}},
      {0xDE, 0x14, {1, 4, 1, 4}},  {'A', 0x1F, {1, 1, 1, 1}},   {0xFE, 0x2C, {2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    split_cell(c.ch, c.attr);
    for (int q = 0; q < 4; ++q) {
      EXPECT_EQ(engine.split_quads[q].colour, c.colours[q]) << std::hex << int(c.ch) << " q" << q;
      EXPECT_EQ(engine.split_quads[q].pen, 0);
    }
  }
}

// Painting pixels into one cell: the glyph, the two colours and the rules
// for choosing them.
TEST_F(Engine, RenderCases) {
  struct Case {
    const char* what;
    int mode;
    std::uint8_t brush, pen_attr, target_ch, target_attr;
    std::vector<int> quads;
    std::uint8_t ch, attr;
  } cases[] = {
      {"bright pen: upper half in the foreground", 0, 0, 0x0F, 0x20, 0x07, {UL}, 0xDF, 0x0F},
      {"dark pen becomes the background", 0, 0, 0x01, 0x20, 0x07, {UL}, 0xDC, 0x10},
      {"mode 1 joins stacked pixels", 1, 0, 0x0F, 0x20, 0x00, {UL, LL}, 0xDB, 0x0F},
      {"mode 0 left half", 0, 0, 0x0F, 0x20, 0x00, {UL, LL}, 0xDD, 0x0F},
      {"mode 2 single pixel", 2, 0, 0x0F, 0x20, 0x00, {UL}, 0xDD, 0x0F},
      {"two-colour rule: third colour lost", 0, 0, 0x0E, 0xDF, 0x14, {LL}, 0xDC, 0x4E},
      {"bright other colour reduced to dark", 0, 0, 0x0C, 0xDB, 0x0F, {UL}, 0xDF, 0x7C},
      {"equal counts go to the higher colour", 0, 0, 0x0E, 0xDE, 0x14, {UL, UR}, 0xDF, 0x4E},
      {"every quadrant painted: other is black", 0, 0, 0x09, 0xDC, 0x14, {UL, UR, LL, LR}, 0xDB, 0x09},
      {"pen colour already there is absorbed", 0, 0, 0x0F, 0xDC, 0x0F, {UL}, 0xDB, 0x0F},
      {"diagonal pixels give a full block", 0, 0, 0x0F, 0x20, 0x00, {UL, LR}, 0xDB, 0x0F},
      {"mode 3 single pixel fills the cell", 3, 0, 0x0F, 0x20, 0x00, {LR}, 0xDB, 0x0F},
      {"mode 4 writes the brush whole", 4, 0xB1, 0x1E, 0xDF, 0x14, {UL}, 0xB1, 0x1E},
      {"mode 4 brush over anything", 4, 'A', 0x9C, 0xDB, 0x0F, {LR}, 'A', 0x9C},
      {"blink bit never set by pixels", 0, 0, 0x8F, 0x20, 0x00, {UL}, 0xDF, 0x0F},
  };
  for (const Case& c : cases) {
    SetUp();
    mode(c.mode, c.brush);
    canvas.current_attr = c.pen_attr;
    put_target(c.target_ch, c.target_attr);
    paint(c.quads);
    EXPECT_EQ(cell_ch(), c.ch) << c.what;
    EXPECT_EQ(cell_attr(), c.attr) << c.what;
    EXPECT_EQ(pc::machine.text[ROW * 160 + COL * 2], c.ch) << c.what;
    EXPECT_EQ(engine.held_cell.open, 0) << c.what;
  }
}

// Fill in mode 4: cells with a full pattern get the brush, the others block
// pixels; a light brush paints with its background colour.
TEST_F(Engine, FillPhaseInBrushMode) {
  struct Case {
    const char* what;
    std::uint8_t brush, target_ch, target_attr;
    std::vector<int> quads;
    std::uint8_t ch, attr;
  } cases[] = {
      {"whole cell gets the brush", 0xB1, 0x20, 0x0F, {UL, UR, LL, LR}, 0xB1, 0x1E},
      {"light brush paints its background", 0xB1, 0xDC, 0x0F, {UL, UR}, 0xDC, 0x1F},
      {"absorbed quadrants: block pixels, no brush", 0xB1, 0x20, 0x1F, {UL, UR}, 0x20, 0x10},
      {"full block brush paints its foreground", 0xDB, 0xDC, 0x0F, {UL, UR}, 0xDF, 0x7E},
  };
  for (const Case& c : cases) {
    SetUp();
    mode(4, c.brush);
    canvas.current_attr = 0x1E;
    put_target(c.target_ch, c.target_attr);
    engine.fill_phase = 1;
    paint(c.quads);
    EXPECT_EQ(engine.fill_phase, 1) << c.what;
    EXPECT_EQ(cell_ch(), c.ch) << c.what;
    EXPECT_EQ(cell_attr(), c.attr) << c.what;
  }
}

TEST_F(Engine, PixelsAccumulateInTheHeldCell) {
  canvas.current_attr = 0x0F;
  canvas.write_through = 1;
  set_pixel(2 * COL, 2 * ROW, 0);  // UL, rendered at once
  EXPECT_EQ(cell_ch(), 0xDF);
  set_pixel(2 * COL, 2 * ROW + 1, 0);  // LL joins it: left half
  EXPECT_EQ(cell_ch(), 0xDD);
  set_pixel(2 * COL + 2, 2 * ROW, 1);  // the next cell: this one is rendered and let go
  EXPECT_EQ(engine.held_cell.col, COL + 1);
  flush_pixels();
  canvas.write_through = 0;
  EXPECT_EQ(canvas_cell(COL + 1, canvas.view_top + ROW - 1)[0], 0xDF);
  EXPECT_EQ(cell_ch(), 0xDD);
  EXPECT_EQ(cell_attr(), 0x0F);
}

TEST_F(Engine, UserGlyphAfterBrushMode) {
  mode(4, 'A');
  split_cell('A', 0x1F);
  EXPECT_EQ(engine.split_quads[0].colour, 15);  // the brush splits into foreground
  mode(2);
  EXPECT_EQ(engine.block_glyphs[USER_GLYPH].ch, 'A');
  split_cell('A', 0x1F);
  for (const Quad& q : engine.split_quads) EXPECT_EQ(q.colour, 1);
  // A brush that is one of the fixed glyphs is found there first.
  mode(4, 0xB1);
  split_cell(0xB1, 0x1F);
  EXPECT_EQ(engine.split_quads[0].colour, 1);
}

TEST_F(Engine, MergeCellWithBlackTransparent) {
  struct Case {
    const char* what;
    std::uint8_t ch, attr;
    std::uint8_t out_ch, out_attr;
  } cases[] = {
      {"half block laid over blue", 0xDF, 0x04, 0xDC, 0x41},
      {"black full block shows nothing", 0xDB, 0x00, 0x20, 0x10},
      {"blank on black shows nothing", 0x20, 0x0F, 0x20, 0x10},
      {"letter on black leaves nothing", 'A', 0x0F, 0x20, 0x10},
      {"letter on colour written whole", 'A', 0x1F, 'A', 0x1F},
      {"shade with one colour written whole", 0xB1, 0x07, 0xB1, 0x07},
      {"coloured full block written whole", 0xDB, 0x0C, 0xDB, 0x0C},
      {"black letter on red lays a red blank", 'A', 0x40, 0x20, 0x40},
  };
  for (const Case& c : cases) {
    SetUp();
    engine.transparent_colour = 0;
    canvas.current_attr = 0x1E;
    put_target(0x20, 0x10);
    canvas.write_through = 1;
    merge_cell(c.ch, c.attr, COL, ROW);
    canvas.write_through = 0;
    EXPECT_EQ(cell_ch(), c.out_ch) << c.what;
    EXPECT_EQ(cell_attr(), c.out_attr) << c.what;
    EXPECT_EQ(canvas.current_attr, 0x1E) << c.what;
    EXPECT_EQ(engine.held_cell.open, 0) << c.what;
  }
}

TEST_F(Engine, MergeCellOutsideTheEditAreaWhileWritingThrough) {
  canvas.write_through = 1;
  std::uint8_t before = pc::machine.text[23 * 160 + 5 * 2];
  merge_cell(0xDF, 0x04, 5, 23);
  merge_cell(0xDF, 0x04, 79, 3);
  merge_cell(0xDF, 0x04, -1, 3);
  canvas.write_through = 0;
  EXPECT_EQ(pc::machine.text[23 * 160 + 5 * 2], before);
  EXPECT_EQ(canvas_cell(79, 2)[0], 0x20);
  EXPECT_EQ(engine.held_cell.open, 0);
}

TEST_F(Engine, MustWriteWhole) {
  struct Case {
    std::uint8_t t, ch, attr;
    bool whole;
  } cases[] = {
      {0, 0x20, 0x12, true},  {0, 0xDF, 0x04, false}, {0, 0xDB, 0x04, true},
      {4, 0xDB, 0x04, false}, {0, 0xB0, 0x07, true},  {7, 0xB0, 0x77, false},
      {1, 'A', 0x23, true},   {1, 'A', 0x1F, false},
  };
  for (const Case& c : cases) {
    engine.transparent_colour = c.t;
    EXPECT_EQ(must_write_whole(c.ch, c.attr), c.whole)
        << int(c.t) << " " << std::hex << int(c.ch) << " " << int(c.attr);
  }
}

// A cell on the edge of a Shade Select region keeps the quadrants that were
// not of the selected colour.
TEST_F(Engine, PartialCellPaintsBackFromTheSnapshot) {
  put_target(0xDF, 0x14);  // red upper half, blue lower half
  shade.shade_active = 1;
  engine.transparent_colour = 4;
  shade.shade_pixels[(2 * ROW - 2) * 160 + 2 * COL] = 1;
  shade.shade_pixels[(2 * ROW - 2) * 160 + 2 * COL + 1] = 1;
  shade.shade_cover[(ROW - 1) * 80 + COL] = 2;
  shade.shade_snapshot[(ROW - 1) * 160 + COL * 2] = 0xDF;
  shade.shade_snapshot[(ROW - 1) * 160 + COL * 2 + 1] = 0x14;
  canvas.current_attr = 0x0E;
  paint({UL, UR, LL, LR});
  EXPECT_EQ(cell_ch(), 0xDF);
  EXPECT_EQ(cell_attr(), 0x1E);  // yellow upper half, blue kept below
  EXPECT_EQ(shade.shade_active, 1);
  EXPECT_EQ(engine.held_partial, 0);
  EXPECT_EQ(engine.draw_mode, 0);
}

TEST_F(Engine, PixelOutsideShadeRegionIgnored) {
  shade.shade_active = 1;  // empty region
  canvas.current_attr = 0x0F;
  paint({UL});
  EXPECT_EQ(cell_ch(), 0x20);
  EXPECT_EQ(engine.held_cell.open, 0);
}

TEST_F(Engine, AttrOnlyRecoloursWholeCell) {
  put_target(0xDC, 0x07);
  engine.attr_only = 1;
  canvas.current_attr = 0x1E;
  paint({UL});
  EXPECT_EQ(cell_ch(), 0xDC);
  EXPECT_EQ(cell_attr(), 0x1E);
  EXPECT_EQ(engine.held_cell.open, 0);
}

TEST_F(Engine, PixelsOffTheEditRowsAreDropped) {
  canvas.write_through = 1;
  set_pixel(10, 1, 0);
  set_pixel(10, 46, 0);
  set_pixel(-1, 10, 0);
  flush_pixels();
  canvas.write_through = 0;
  EXPECT_EQ(engine.held_cell.open, 0);
  EXPECT_EQ(pc::machine.text[0 * 160 + 5 * 2 + 1], 0);  // row 0 untouched
}

}  // namespace

// The same strokes with iCE colours off and on: bit 7 of the target is a
// bright background only when on, and a bright other colour then stays
// bright as the background instead of turning dark.
TEST_F(Engine, IceColoursRenderCases) {
  struct Case {
    const char* what;
    int mode;
    std::uint8_t brush, pen_attr, target_ch, target_attr;
    std::vector<int> quads;
    std::uint8_t ch_off, attr_off, ch_on, attr_on;
  } cases[] = {
      {"bright pen over bright white keeps both", 0, 0, 0x0C, 0xDB, 0x0F, {UL}, 0xDF, 0x7C, 0xDF, 0xFC},
      {"bright pen over bright background", 0, 0, 0x0E, 0x20, 0x90, {UL}, 0xDF, 0x1E, 0xDF, 0x9E},
      {"two bright halves", 0, 0, 0x0B, 0xDC, 0x0D, {UL, UR}, 0xDF, 0x5B, 0xDF, 0xDB},
      {"pen equal to the bright background is absorbed", 0, 0, 0x09, 0x20, 0x90, {UL}, 0xDF, 0x19, 0xDB, 0x09},
      {"dark pen keeps the bright colour as foreground", 0, 0, 0x01, 0x20, 0xC0, {UL}, 0xDC, 0x14, 0xDC, 0x1C},
      {"dark other colour stays dark", 0, 0, 0x0C, 0xDB, 0x02, {UL}, 0xDF, 0x2C, 0xDF, 0x2C},
      {"every quadrant painted: other is black", 0, 0, 0x0A, 0x20, 0xE0, {UL, UR, LL, LR}, 0xDB, 0x0A, 0xDB, 0x0A},
      {"mode 4 writes the bright background whole", 4, 0xB1, 0xCE, 0xDF, 0x14, {UL}, 0xB1, 0xCE, 0xB1, 0xCE},
  };
  for (const Case& c : cases)
    for (bool on : {false, true}) {
      SetUp();
      ice.on = on;
      mode(c.mode, c.brush);
      canvas.current_attr = c.pen_attr;
      put_target(c.target_ch, c.target_attr);
      paint(c.quads);
      EXPECT_EQ(cell_ch(), on ? c.ch_on : c.ch_off) << c.what << (on ? " (iCE)" : "");
      EXPECT_EQ(cell_attr(), on ? c.attr_on : c.attr_off) << c.what << (on ? " (iCE)" : "");
    }
}

// Splitting and the merge tests count bit 7 as the background's bright bit
// with iCE colours on, and ignore it otherwise.
TEST_F(Engine, IceColoursSplitAndMergeTests) {
  struct Case {
    std::uint8_t ch, attr;
    std::uint8_t background_off, background_on;  // split colour of an upper quadrant
    bool visible_off, visible_on, whole_off, whole_on;
  } cases[] = {
      {0x20, 0x80, 0, 8, false, true, false, false},    // dark grey blank: one colour besides black
      {0xDC, 0x9E, 1, 9, true, true, true, true},
      {'A', 0x8F, 0, 8, true, true, false, true},       // a letter on dark grey
      {0xDB, 0x80, 0, 0, false, false, false, false},   // black full block: black either way
      {0x20, 0x07, 0, 0, false, false, false, false},
  };
  for (const Case& c : cases)
    for (bool on : {false, true}) {
      ice.on = on;
      engine.transparent_colour = 0;
      split_cell(c.ch, c.attr);
      EXPECT_EQ(engine.split_quads[UL].colour, on ? c.background_on : c.background_off)
          << std::hex << int(c.ch) << " " << int(c.attr) << " " << on;
      EXPECT_EQ(merge_visible(c.ch, c.attr), on ? c.visible_on : c.visible_off)
          << std::hex << int(c.ch) << " " << int(c.attr) << " " << on;
      EXPECT_EQ(must_write_whole(c.ch, c.attr), on ? c.whole_on : c.whole_off)
          << std::hex << int(c.ch) << " " << int(c.attr) << " " << on;
    }
}

// Impose (black transparent) of a letter on dark grey: blinking, it leaves
// nothing; with iCE colours the dark grey cell is written whole.
TEST_F(Engine, IceColoursMergeOfADarkGreyCell) {
  for (bool on : {false, true}) {
    SetUp();
    ice.on = on;
    put_target(0x20, 0x10);
    canvas.write_through = 1;
    merge_cell('A', 0x8F, COL, ROW);
    canvas.write_through = 0;
    EXPECT_EQ(cell_ch(), on ? 'A' : 0x20) << on;
    EXPECT_EQ(cell_attr(), on ? 0x8F : 0x10) << on;
  }
}

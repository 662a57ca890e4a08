// The block-pixel engine: four block pixels per cell, rendered as block
// characters with at most two colours.
//
// A block pixel is addressed by half-cell coordinates: px 0-159 (two per
// screen column), py 0-49 (two per screen row). Pixel (px, py) lies in screen
// cell (px / 2, py / 2) and is its quadrant q = (py % 2) * 2 + px % 2:
// 0 upper left, 1 upper right, 2 lower left, 3 lower right. A quadrant
// pattern is a 4-bit number with bit q set when quadrant q belongs to it.
#pragma once
#include <cstdint>

struct BlockGlyph {
  std::uint8_t ch;
  std::uint8_t quad[4];  // UL, UR, LL, LR: 1 where the glyph shows the foreground
  std::uint8_t inverse;  // the glyph showing the other quadrants in the foreground
};

// One quadrant of the held cell.
struct Quad {
  std::uint8_t colour;  // 0-15
  std::uint8_t pen;     // 1: counts as painted in the pen colour
};

struct HeldCell {
  std::uint8_t open;  // the engine holds a cell
  std::int16_t col, row;
};

constexpr int BLOCK_GLYPH_COUNT = 10;
constexpr int USER_GLYPH = 9;  // rewritten by set_draw_mode: the brush in mode 4
constexpr int DRAW_MODES = 5;

struct BlockEngine {
  BlockGlyph block_glyphs[BLOCK_GLYPH_COUNT];
  std::uint8_t allowed_glyphs[BLOCK_GLYPH_COUNT];  // the mode_glyphs row in force
  std::int16_t draw_mode;  // 0 quadrants, 1 halves, 2 left/right, 3 whole cells, 4 brush
  std::uint8_t block_lookup[16][2];  // [pattern][0] inverse, [pattern][1] ch
  Quad held_quads[4];
  HeldCell held_cell;
  std::uint8_t held_partial;  // the held cell has a quadrant outside the Shade Select region
  std::uint8_t held_keep[2];  // shade_snapshot's Cell at the held cell: char, attr
  Quad split_quads[4];        // written by split_cell
  std::uint8_t transparent_colour;
  std::uint8_t fill_phase;  // 1 while Fill paints; 2 only inside render_cell
  std::uint8_t attr_only;   // the Attribute tool recolours whole cells
};

extern BlockEngine engine;
extern const std::uint8_t mode_glyphs[DRAW_MODES][BLOCK_GLYPH_COUNT];

// The brush character of mode 4 (the user glyph's character).
inline std::uint8_t brush_char() { return engine.block_glyphs[USER_GLYPH].ch; }

// Selects the drawing mode (0-4) and, for mode 4, the brush character. The
// caller rebuilds the lookup afterwards.
void set_draw_mode(std::int16_t mode, std::uint8_t ch);
// Chooses, for each quadrant pattern, the allowed glyph that covers most of it.
void build_block_lookup();
// The four quadrant colours of a character and attribute, into split_quads.
void split_cell(std::uint8_t ch, std::uint8_t attr);
// Paints pixel (px, py) in the pen colour (current_attr's foreground);
// defer 0 renders the held cell at once, 1 leaves it to a later call.
void set_pixel(std::int16_t px, std::int16_t py, int defer);
// Renders the held cell, if any, and closes it.
void flush_pixels();
void render_cell(std::int16_t col, std::int16_t row);
void render_partial_cell();
// Lays a Cell over screen cell (col, row) pixel by pixel; quadrants of
// transparent_colour leave the target's showing through.
void merge_cell(std::uint8_t ch, std::uint8_t attr, std::int16_t col, std::int16_t row);
// Whether the Cell shows anything (cell_shows).
bool merge_visible(std::uint8_t ch, std::uint8_t attr);
bool must_write_whole(std::uint8_t ch, std::uint8_t attr);

#include "tools/block_engine.h"

#include <cstring>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/state.h"
#include "tools/fill.h"

BlockEngine engine;

namespace {

// The block characters the engine can produce, in order of preference.
constexpr BlockGlyph BLOCK_GLYPHS_AT_START[BLOCK_GLYPH_COUNT] = {
    {0x20, {0, 0, 0, 0}, 0xDB},  // blank
    {0xDC, {0, 0, 1, 1}, 0xDF},  // lower half
    {0xDF, {1, 1, 0, 0}, 0xDC},  // upper half
    {0xDD, {1, 0, 1, 0}, 0xDE},  // left half
    {0xDE, {0, 1, 0, 1}, 0xDD},  // right half
    {0xDB, {1, 1, 1, 1}, 0x20},  // full block
    {0xB2, {1, 1, 1, 1}, 0xB0},  // dark shade
    {0xB1, {0, 0, 0, 0}, 0xB1},  // medium shade
    {0xB0, {0, 0, 0, 0}, 0xB2},  // light shade
    {0xFE, {0, 0, 0, 0}, 0xFE},  // user glyph
};

void reset_engine() {
  std::memset(&engine, 0, sizeof engine);
  std::memcpy(engine.block_glyphs, BLOCK_GLYPHS_AT_START, sizeof engine.block_glyphs);
  std::memcpy(engine.allowed_glyphs, mode_glyphs[0], sizeof engine.allowed_glyphs);
}
ZEB_REGISTER_RESET(reset_engine);

std::uint8_t pen_colour() { return canvas.current_attr & 0x0F; }

// Takes up screen cell (c, r): its Canvas Cell split into the held quadrants.
void hold_cell(std::int16_t c, std::int16_t r) {
  engine.held_cell.open = 1;
  engine.held_cell.col = c;
  engine.held_cell.row = r;
  const std::uint8_t* cell = shown_cell(c, r);
  split_cell(cell[0], cell[1]);
  for (int q = 0; q < 4; ++q) {
    engine.held_quads[q].colour = engine.split_quads[q].colour;
    engine.held_quads[q].pen = 0;
  }
  if (shade.shade_active != 1) return;
  for (int q = 0; q < 4; ++q) {
    int px = 2 * c + q % 2;
    int py = 2 * r + q / 2;
    if (shade.shade_pixels[(py - 2) * 160 + px] == 0) {
      engine.held_partial = 1;
      const std::uint8_t* keep = &shade.shade_snapshot[(r - 1) * 160 + c * 2];
      engine.held_keep[0] = keep[0];
      engine.held_keep[1] = keep[1];
    }
  }
}

}  // namespace

const std::uint8_t mode_glyphs[DRAW_MODES][BLOCK_GLYPH_COUNT] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 0: quadrants
    {1, 1, 1, 0, 0, 1, 1, 1, 1, 1},  // 1: upper and lower halves
    {1, 0, 0, 1, 1, 1, 1, 1, 1, 1},  // 2: left and right halves
    {1, 0, 0, 0, 0, 1, 1, 1, 1, 1},  // 3: whole cells
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 4: brush character
};

void set_draw_mode(std::int16_t mode, std::uint8_t ch) {
  if (mode < 0 || mode >= DRAW_MODES) return;
  std::memcpy(engine.allowed_glyphs, mode_glyphs[mode], sizeof engine.allowed_glyphs);
  engine.draw_mode = mode;
  BlockGlyph& user = engine.block_glyphs[USER_GLYPH];
  if (mode < 4) {
    std::memset(user.quad, 0, sizeof user.quad);
  } else {
    std::memset(user.quad, 1, sizeof user.quad);
    user.ch = ch;
    user.inverse = ch;
  }
}

void build_block_lookup() {
  for (int p = 0; p < 16; ++p) {
    int best = 0;
    while (best < BLOCK_GLYPH_COUNT && engine.allowed_glyphs[best] != 1) ++best;
    if (best == BLOCK_GLYPH_COUNT) best = 0;
    int top = 0;
    for (int g = 0; g < BLOCK_GLYPH_COUNT; ++g) {
      if (engine.allowed_glyphs[g] != 1) continue;
      int score = 0;
      for (int q = 0; q < 4; ++q)
        if ((p >> q & 1) && engine.block_glyphs[g].quad[q] == 1) ++score;
      if (score > top) {
        top = score;
        best = g;
      }
    }
    engine.block_lookup[p][0] = engine.block_glyphs[best].inverse;
    engine.block_lookup[p][1] = engine.block_glyphs[best].ch;
  }
}

void split_cell(std::uint8_t ch, std::uint8_t attr) {
  std::uint8_t f = attr & 0x0F;
  // The blink bit plays no part, unless iCE colours make it a bright background.
  std::uint8_t b = static_cast<std::uint8_t>(shown_background(attr));
  for (Quad& q : engine.split_quads) q = {b, 0};
  for (const BlockGlyph& g : engine.block_glyphs) {
    if (g.ch != ch) continue;
    for (int q = 0; q < 4; ++q)
      if (g.quad[q] == 1) engine.split_quads[q].colour = f;
    break;
  }
}

void set_pixel(std::int16_t px, std::int16_t py, int defer) {
  // Pixels off the edit rows have no Canvas cell behind them: dropped.
  if (px < 0 || px > 159 || py < 2 || py > 2 * EDIT_ROWS + 1) return;
  if (engine.attr_only == 1) {
    std::int16_t c = static_cast<std::int16_t>(px / 2);
    std::int16_t r = static_cast<std::int16_t>(py / 2);
    put_cell(shown_cell(c, r)[0], canvas.current_attr, c, r);
    return;
  }
  if (shade.shade_active == 1 && shade.shade_pixels[(py - 2) * 160 + px] == 0) return;
  std::int16_t c = static_cast<std::int16_t>(px / 2);
  std::int16_t r = static_cast<std::int16_t>(py / 2);
  if (engine.held_cell.open != 1 || engine.held_cell.col != c || engine.held_cell.row != r) {
    if (engine.held_cell.open == 1) flush_pixels();
    hold_cell(c, r);
  }
  engine.held_quads[(py % 2) * 2 + px % 2] = {pen_colour(), 1};
  if (defer == 0) render_cell(c, r);
}

void flush_pixels() {
  if (engine.held_cell.open == 1) {
    if (engine.held_partial == 1)
      render_partial_cell();
    else
      render_cell(engine.held_cell.col, engine.held_cell.row);
  }
  engine.held_cell.open = 0;
}

void render_cell(std::int16_t col, std::int16_t row) {
  const std::uint8_t saved_phase = engine.fill_phase;
  const std::uint8_t attr_now = canvas.current_attr;
  std::uint8_t p = pen_colour();
  if (engine.fill_phase == 0 && engine.draw_mode == 4) {
    put_cell(brush_char(), attr_now, col, row);
    return;
  }
  // Fill with a light brush paints with the brush's background colour.
  if (engine.draw_mode == 4 && brush_char() != 0xDB && brush_char() != 0xB2) {
    p = static_cast<std::uint8_t>(shown_background(attr_now));
    for (Quad& q : engine.held_quads)
      if (q.pen == 1 && q.colour == (attr_now & 0x0F)) q.colour = p;
  }
  // Quadrants that already have the pen colour count as painted.
  for (Quad& q : engine.held_quads)
    if (q.pen == 0 && q.colour == p) {
      q.pen = 1;
      if (engine.fill_phase == 1) engine.fill_phase = 2;
    }
  // The other colour: the most frequent unpainted one, ties to the higher.
  int counts[16] = {};
  for (const Quad& q : engine.held_quads)
    if (q.pen == 0) ++counts[q.colour & 0x0F];
  int other = 0, best = 0;
  for (int colour = 15; colour >= 0; --colour)
    if (counts[colour] > best) {
      best = counts[colour];
      other = colour;
    }
  // A dark pen becomes the background, a bright one the foreground. The
  // other colour then goes to the background: reduced to its dark
  // counterpart, unless iCE colours let the background be bright too.
  std::uint8_t attr;
  int column;
  if (p < 8) {
    attr = static_cast<std::uint8_t>(p * 16 + other);
    column = 0;
  } else {
    const int background = ice_colours_on() ? other : other & 7;
    attr = static_cast<std::uint8_t>(p + background * 16);
    column = 1;
  }
  int pattern = 0;
  for (int q = 0; q < 4; ++q)
    if (engine.held_quads[q].pen == 1) pattern |= 1 << q;
  std::uint8_t ch = engine.block_lookup[pattern][column];
  if (engine.fill_phase != 2 && engine.draw_mode == 4 && (ch == 0xDB || ch == 0x20))
    put_cell(brush_char(), attr_now, col, row);
  else
    put_cell(ch, attr, col, row);
  engine.fill_phase = saved_phase;
}

void render_partial_cell() {
  engine.held_partial = 0;
  const std::uint8_t saved_shade = shade.shade_active;
  shade.shade_active = 0;
  const std::int16_t col = engine.held_cell.col;
  const std::int16_t row = engine.held_cell.row;
  render_cell(col, row);
  engine.held_cell.open = 0;
  const std::int16_t saved_mode = engine.draw_mode;
  engine.draw_mode = 0;
  merge_cell(engine.held_keep[0], engine.held_keep[1], col, row);
  engine.draw_mode = saved_mode;
  shade.shade_active = saved_shade;
}

bool merge_visible(std::uint8_t ch, std::uint8_t attr) { return cell_shows(ch, attr); }

bool must_write_whole(std::uint8_t ch, std::uint8_t attr) {
  int f = attr & 0x0F;
  int b = shown_background(attr);
  int t = engine.transparent_colour;
  if (f != t && b != t) return true;
  if (ch == 0xDB && f != t) return true;
  if ((ch == 0xB0 || ch == 0xB1 || ch == 0xB2) && (f != t || b != t)) return true;
  return false;
}

void merge_cell(std::uint8_t ch, std::uint8_t attr, std::int16_t col, std::int16_t row) {
  if (col < 0 || col > 79 || row < 0 || row > 24) return;
  if (canvas.write_through == 1 && (col > EDIT_LAST_COL || row < 1 || row > EDIT_ROWS)) return;
  if (!merge_visible(ch, attr)) return;
  if (must_write_whole(ch, attr)) {
    put_cell(ch, attr, col, row);
    return;
  }
  // A cell still held was painted in the caller's pen: render it with that
  // pen before the pen changes below.
  if (engine.held_cell.open == 1) flush_pixels();
  const std::uint8_t saved_attr = canvas.current_attr;
  split_cell(ch, attr);
  Quad quads[4];
  std::memcpy(quads, engine.split_quads, sizeof quads);
  int largest = -1;
  for (int q = 0; q < 4; ++q) {
    if (quads[q].colour == engine.transparent_colour) continue;
    canvas.current_attr = quads[q].colour;
    if (quads[q].colour > largest) largest = quads[q].colour;
    set_pixel(static_cast<std::int16_t>(2 * col + q % 2), static_cast<std::int16_t>(2 * row + q / 2), 1);
  }
  canvas.current_attr =
      static_cast<std::uint8_t>(largest >= 0 ? largest : (saved_attr & 0x0F));
  flush_pixels();
  canvas.current_attr = saved_attr;
}

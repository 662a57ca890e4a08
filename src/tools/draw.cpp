/*
 * Turns pointer movement, in half-cell coordinates, into painted block pixels while a button is
 * held. A freehand stroke joins successive positions and stays in the Canvas; Line and Box put the
 * undo snapshot back and redraw the whole shape at each move. Both paths paint through draw_line,
 * which can leave a cell held in the engine, so each tool finishes with flush_through.
 */
#include "tools/draw.h"

#include "core/canvas.h"
#include "core/palette_rows.h"
#include "platform/mouse.h"
#include "tools/block_engine.h"
#include "tools/undo.h"

namespace {

struct HalfCell {
  std::int16_t x, y;
  bool operator==(const HalfCell&) const = default;
};

HalfCell pointer_half_cell() { return {pointer.half_col, pointer.half_row}; }

// The closing flush writes through, so that a cell on the edge of a Shade
// Select region reaches the Canvas as well as the screen.
void flush_through() {
  canvas.write_through = 1;
  flush_pixels();
  canvas.write_through = 0;
}

// The corners may come in either order, since line_pixels steps both ways.
void draw_box(HalfCell a, HalfCell b) {
  draw_line(a.x, a.y, a.x, b.y);
  draw_line(a.x, a.y, b.x, a.y);
  draw_line(b.x, a.y, b.x, b.y);
  draw_line(a.x, b.y, b.x, b.y);
}

// Line and Box: the shape follows the pointer, drawn each time over the
// picture as it was at the press.
template <typename Shape>
void rubber_band(Shape shape) {
  const HalfCell anchor = pointer_half_cell();
  HalfCell end = anchor;
  mouse_call(MOUSE_HIDE);
  shape(anchor, end);
  flush_through();
  mouse_call(MOUSE_SHOW);
  while (pointer.buttons != 0) {
    mouse_call(MOUSE_TRACK);
    show_position(0);
    clamp_half_cell();
    if (pointer_half_cell() == end) continue;
    end = pointer_half_cell();
    restore_undo_snapshot();
    mouse_call(MOUSE_HIDE);
    shape(anchor, end);
    flush_through();
    // The restore changed only the Canvas, so this repaint takes the previous shape off the
    // screen.
    redraw_screen();
    mouse_call(MOUSE_SHOW);
  }
}

}  // namespace

void draw_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  canvas.write_through = 1;
  line_pixels(x1, y1, x2, y2, [](int x, int y, int defer) {
    set_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), defer);
  });
  canvas.write_through = 0;
}

void clamp_half_cell() {
  // Half rows 0 and 1 belong to screen row 0, above the edit area; 22 edit rows give a last half
  // row of 45.
  if (pointer.half_row < 2) pointer.half_row = 2;
  if (pointer.half_row > 2 * EDIT_ROWS + 1) pointer.half_row = 2 * EDIT_ROWS + 1;
  if (pointer.half_col > 2 * EDIT_LAST_COL + 1) pointer.half_col = 2 * EDIT_LAST_COL + 1;
}

void draw_tool() {
  HalfCell current = pointer_half_cell();
  HalfCell last = current;
  mouse_call(MOUSE_HIDE);
  // A zero-length line, so a press without movement still paints its pixel.
  draw_line(current.x, current.y, current.x, current.y);
  mouse_call(MOUSE_SHOW);
  while (pointer.buttons != 0) {
    mouse_call(MOUSE_TRACK);
    show_position(0);
    clamp_half_cell();
    last = current;
    current = pointer_half_cell();
    if (current == last) continue;
    mouse_call(MOUSE_HIDE);
    // Starting from the last position closes the gaps a fast pointer leaves.
    draw_line(last.x, last.y, current.x, current.y);
    mouse_call(MOUSE_SHOW);
  }
  mouse_call(MOUSE_HIDE);
  flush_through();
  mouse_call(MOUSE_SHOW);
}

void line_tool() {
  rubber_band([](HalfCell a, HalfCell b) { draw_line(a.x, a.y, b.x, b.y); });
}

void box_tool() { rubber_band(draw_box); }

#include "tools/select.h"

#include <utility>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/palette_rows.h"
#include "core/state.h"
#include "core/text_entry.h"
#include "platform/console.h"
#include "tools/block_engine.h"
#include "tools/draw.h"

Selection selection;

static void reset_selection() { selection = {-1, -1, -1, -1}; }
ZEB_REGISTER_RESET(reset_selection);

void mark_selection(std::int16_t c0, std::int16_t r0, std::int16_t c1, std::int16_t r1) {
  if (c0 > c1) std::swap(c0, c1);
  if (r0 > r1) std::swap(r0, r1);
  // A rectangle reaching beyond the edit area has no Canvas cells to show.
  if (c0 < 0 || c1 > EDIT_LAST_COL || r0 < 1 || r1 > EDIT_ROWS) return;
  selection = {c0, r0, c1, r1};
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const std::uint8_t* cell = shown_cell(c, r);
      // The Canvas keeps the true attribute: write_through is clear here.
      put_cell(cell[0], complementary_attr(cell[1]), static_cast<std::int16_t>(c),
               static_cast<std::int16_t>(r));
    }
}

void select_tool() {
  const std::int16_t anchor_col = pointer.col, anchor_row = pointer.row;
  std::int16_t corner_col = anchor_col, corner_row = anchor_row;
  mouse_call(MOUSE_HIDE);
  redraw_screen();
  mark_selection(anchor_col, anchor_row, corner_col, corner_row);
  mouse_call(MOUSE_SHOW);
  while (pointer.buttons != 0) {
    mouse_call(MOUSE_TRACK);
    show_position(0);
    if (pointer.row < 1) pointer.row = 1;
    if (pointer.row > EDIT_ROWS) pointer.row = EDIT_ROWS;
    if (pointer.col > EDIT_LAST_COL) pointer.col = EDIT_LAST_COL;
    if (pointer.col == corner_col && pointer.row == corner_row) continue;
    corner_col = pointer.col;
    corner_row = pointer.row;
    mouse_call(MOUSE_HIDE);
    redraw_screen();  // removes the previous marking
    mark_selection(anchor_col, anchor_row, corner_col, corner_row);
    mouse_call(MOUSE_SHOW);
  }
}

// Draw with attr_only set: every pixel the stroke paints recolours its whole
// cell with current_attr and keeps the character. No cell is held then, so
// Draw's closing flush has nothing to render.
void attribute_tool() {
  engine.attr_only = 1;
  draw_tool();
  engine.attr_only = 0;
}

void cursor_tool() {
  text_entry.cursor_col = pointer.col;
  text_entry.cursor_row = static_cast<std::int16_t>(pointer.row - 1);
  set_cursor(text_entry.cursor_col, static_cast<std::int16_t>(text_entry.cursor_row + 1));
  wait_release();
}

/*
 * Holds the picture in memory and paints the part of it that view_top and view_left select onto
 * the 80 by 25 text screen. The loops here paint through put_cell, which uses write_through and
 * the shade cover to drop a cell, draw it, or store it in the picture as well. Repaints copy the
 * other way, from picture to screen, so redraw_screen and draw_scroll_bar need write_through not
 * to be 1.
 */
#include "core/canvas.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/ice_colours.h"
#include "core/palette_rows.h"
#include "core/state.h"
#include "core/text_entry.h"
#include "files/rescue.h"
#include "pc/cp437.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "platform/console.h"
#include "tools/fill.h"
#include "tools/select.h"
#include "ui/menu.h"

CanvasState canvas;

static void reset_canvas() {
  std::memset(&canvas, 0, sizeof canvas);
  // Zeroed cells would not match the blank that canvas_rows_in_use looks for, and all 400 rows
  // would count as used.
  for (int i = 0; i < CANVAS_BYTES; i += 2) {
    canvas.canvas[i] = 0x20;
    canvas.canvas[i + 1] = 0x0F;
  }
  canvas.current_attr = 0x0F;
  set_file_name("untitled.ans");
}
ZEB_REGISTER_RESET(reset_canvas);

// name must not point into canvas.file_name, since snprintf may not copy between overlapping
// buffers.
void set_file_name(const char* name) {
  std::snprintf(canvas.file_name, sizeof canvas.file_name, "%s", name);
  if (pc::FrontEnd* fe = pc::front_end()) fe->set_title(canvas.file_name);
}

void put_cell(std::int16_t ch, std::int16_t attr, std::int16_t col, std::int16_t row) {
  if (col < 0 || col > 79 || row < 0 || row > 24) return;
  // Storing writes stay inside the edit area, because only its cells have a Canvas cell behind
  // them.
  if (canvas.write_through == 1 && (col > EDIT_LAST_COL || row < 1 || row > EDIT_ROWS)) return;
  if (shade.shade_active != 0 && canvas.write_through != 0 &&
      shade.shade_cover[(row - 1) * 80 + col] != 4)
    return;
  std::uint8_t* cell = &pc::machine.text[row * 160 + col * 2];
  cell[0] = static_cast<std::uint8_t>(ch);
  cell[1] = static_cast<std::uint8_t>(attr);
  if (canvas.write_through == 1) {
    std::uint8_t* c = shown_cell(col, row);
    c[0] = static_cast<std::uint8_t>(ch);
    c[1] = static_cast<std::uint8_t>(attr);
  }
}

// Compares whole rows from the bottom up: with row 9 the lowest that differs, the result is 10,
// and a blank Canvas gives 0. Blanks in another attribute count as used.
int canvas_rows_in_use() {
  static const auto blank_row = [] {
    std::array<std::uint8_t, CANVAS_ROW_BYTES> row{};
    for (int i = 0; i < CANVAS_ROW_BYTES; i += 2) {
      row[static_cast<std::size_t>(i)] = 0x20;
      row[static_cast<std::size_t>(i) + 1] = 0x0F;
    }
    return row;
  }();
  int rows = CANVAS_ROWS;
  while (rows > 0 && std::memcmp(canvas_cell(0, rows - 1), blank_row.data(), CANVAS_ROW_BYTES) == 0) --rows;
  return rows;
}

void redraw_screen() {
  selection.sel_left = selection.sel_top = selection.sel_right = selection.sel_bottom = -1;
  bool was_shown = pointer.pointer_shown != 0;
  if (was_shown) mouse_call(MOUSE_HIDE);
  // Sixteen colours, five columns each: column 12 gets colour 2.
  for (int c = 0; c < 80; ++c) put_cell(0xDB, static_cast<std::int16_t>(c / 5), c, 24);
  draw_palette_row();
  for (int r = 1; r <= EDIT_ROWS; ++r) {
    for (int c = 0; c <= EDIT_LAST_COL; ++c) {
      const std::uint8_t* cell = shown_cell(c, r);
      std::uint8_t a = cell[1];
      // Meant for the screen alone; with write_through at 1, put_cell would store this changed
      // attribute in the picture.
      if (shade.shade_active && shade.shade_cover[(r - 1) * 80 + c] == 0)
        a = complementary_attr(a);
      put_cell(cell[0], a, c, r);
    }
  }
  draw_menu_bar();
  draw_file_name_field();
  draw_scroll_bar();
  draw_ice_indicator();
  if (was_shown) mouse_call(MOUSE_SHOW);
  show_position(1);
  draw_mode_indicator();
  draw_view_shift();
  set_cursor(text_entry.cursor_col, text_entry.cursor_row + 1);
}

void draw_file_name_field() {
  // The name in code page 437; a name longer than the field shows its last
  // 12 characters.
  char screen_name[FILE_NAME_SIZE];
  const int name_len = pc::utf8_to_screen(canvas.file_name, screen_name, FILE_NAME_SIZE - 1);
  screen_name[name_len] = '\0';
  const char* shown = name_len > 12 ? screen_name + (name_len - 12) : screen_name;
  // Remembered so that update_changes_mark redraws only when the answer differs.
  canvas.changes_mark_shown = picture_unstored();
  char marked[16];
  std::snprintf(marked, sizeof marked, "%s%.12s", canvas.changes_mark_shown ? "*" : "", shown);
  char field[16];
  // Right-aligned so the name ends in column 78; the padding wipes a longer earlier name. A marked
  // "a.ans" gets seven spaces, "*" in column 73, then the name.
  std::snprintf(field, sizeof field, "%13s", marked);
  write_text(ATTR_MENU_BAR, field, 66, 0);
}

void update_changes_mark() {
  if (picture_unstored() == canvas.changes_mark_shown) return;
  pause_pointer();
  draw_file_name_field();
  resume_pointer();
}

void redraw_edit_area() {
  pause_pointer();
  for (int r = 1; r <= EDIT_ROWS; ++r)
    for (int c = 0; c <= EDIT_LAST_COL; ++c) {
      const std::uint8_t* cell = shown_cell(c, r);
      put_cell(cell[0], cell[1], c, r);
    }
  resume_pointer();
}

void clear_canvas(std::uint8_t attr) {
  clear_shade();
  for (int i = 0; i < CANVAS_BYTES; i += 2) {
    canvas.canvas[i] = 0x20;
    canvas.canvas[i + 1] = attr;
  }
}

void clear_edit_area() {
  mouse_call(MOUSE_HIDE);
  for (int r = 1; r <= EDIT_ROWS; ++r)
    for (int c = 0; c <= EDIT_LAST_COL; ++c) put_cell(0x20, 0x0F, c, r);
  mouse_call(MOUSE_SHOW);
}

// One flag holds the state, so pairs must not nest: an inner pause overwrites what the outer one
// saved.
void pause_pointer() {
  canvas.pause_saved = pointer.pointer_shown != 0;
  if (canvas.pause_saved) mouse_call(MOUSE_HIDE);
}

void resume_pointer() {
  if (canvas.pause_saved) mouse_call(MOUSE_SHOW);
}

void draw_scroll_bar() {
  // Integer division rounds down: view_top 189 gives 10, screen row 11; the largest, 378, gives
  // 21, row 22.
  std::uint32_t thumb = (SCROLL_THUMB_LAST * static_cast<std::uint32_t>(canvas.view_top)) / 370u;
  for (int row = 1; row <= EDIT_ROWS; ++row) put_cell(0x20, ATTR_SCROLL_BAR, SCROLL_BAR_COL, row);
  put_cell(0xDB, ATTR_SCROLL_BAR, SCROLL_BAR_COL, static_cast<std::int16_t>(thumb + 1));
}

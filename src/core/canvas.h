// The picture (Canvas), the view onto it, the screen layout and the one
// write path put_cell.
#pragma once
#include <cstdint>

#include "core/ice_colours.h"

constexpr int CANVAS_ROWS = 400;
constexpr int CANVAS_COLS = 80;
constexpr int CANVAS_ROW_BYTES = CANVAS_COLS * 2;  // 160
constexpr int CANVAS_BYTES = CANVAS_ROWS * CANVAS_ROW_BYTES;  // 64000
constexpr int EDIT_ROWS = 22;
constexpr int EDIT_LAST_COL = 78;
// The edit area shows 79 of the Canvas's 80 columns: the view may stand one
// column to the right so that the last one can be seen and edited.
constexpr int MAX_VIEW_LEFT = CANVAS_COLS - (EDIT_LAST_COL + 1);  // 1
constexpr int MAX_VIEW_TOP = CANVAS_ROWS - EDIT_ROWS;  // 378
// The scroll bar: the screen column right of the edit area, its thumb on one
// of its rows, 0 to SCROLL_THUMB_LAST counted from the top.
constexpr int SCROLL_BAR_COL = EDIT_LAST_COL + 1;  // 79
constexpr int SCROLL_THUMB_LAST = EDIT_ROWS - 1;   // 21
constexpr int FILE_NAME_SIZE = 180;

// Fixed screen colours.
constexpr std::uint8_t ATTR_MENU_BAR = 0x1F;
constexpr std::uint8_t ATTR_OPEN_MENU = 0x2F;
constexpr std::uint8_t ATTR_SCROLL_BAR = 0x5F;
constexpr std::uint8_t ATTR_DIALOG = 0x6E;
constexpr std::uint8_t ATTR_BLANK = 0x0F;

struct CanvasState {
  std::uint8_t canvas[CANVAS_BYTES];  // 400 rows of 80 cells: char, attr
  std::int32_t view_top;              // Canvas row shown on screen row 1
  std::int32_t view_left;             // Canvas column shown on screen column 0
  std::uint8_t write_through;         // put_cell also stores into the Canvas
  std::uint8_t current_attr;          // drawing attribute
  char file_name[FILE_NAME_SIZE];
  bool pause_saved;                   // pointer state remembered by pause_pointer
  bool changes_mark_shown;            // the status line shows the "*" of unsaved changes
};

extern CanvasState canvas;

// The Canvas cell at (col, canvas_row): two bytes, character then attribute.
inline std::uint8_t* canvas_cell(int col, int canvas_row) {
  return &canvas.canvas[canvas_row * CANVAS_ROW_BYTES + col * 2];
}

// The Canvas cell that screen cell (col, row) of the edit area shows.
inline std::uint8_t* shown_cell(int col, int row) {
  return canvas_cell(col + canvas.view_left, canvas.view_top + row - 1);
}

void put_cell(std::int16_t ch, std::int16_t attr, std::int16_t col, std::int16_t row);
// Whether the glyph of ch lights no pixel (the space, 00h and FFh): such a
// cell shows only its background.
inline bool blank_glyph(std::uint8_t ch) { return ch == 0x20 || ch == 0x00 || ch == 0xFF; }
// Whether a cell of character ch and attribute attr shows anything: not
// black on black, no blank on a black background, no full block in black
// (the background as the iCE mode shows it). Inline: the writer asks it of
// every cell of every file it writes.
inline bool cell_shows(std::uint8_t ch, std::uint8_t attr) {
  const int f = attr & 0x0F;
  const int b = shown_background(attr);
  if (f == 0 && b == 0) return false;
  if (blank_glyph(ch) && b == 0) return false;
  if (ch == 0xDB && f == 0) return false;
  return true;
}
inline bool cell_is_visible(int col, int canvas_row) {
  const std::uint8_t* c = canvas_cell(col, canvas_row);
  return cell_shows(c[0], c[1]);
}
// The number of rows from the top down to the lowest that holds anything
// but blanks (0x20 on 0x0F, as a cleared Canvas holds): every row from there
// on is such blanks, which show nothing. Passes over the whole Canvas stop
// there.
int canvas_rows_in_use();
void redraw_screen();
void redraw_edit_area();
void clear_canvas(std::uint8_t attr);
void clear_edit_area();
void pause_pointer();
void resume_pointer();
void draw_scroll_bar();
// The status line's file name: its last 12 characters in columns 67-78 and,
// while the picture holds changes that no file holds, "*" just before it.
void draw_file_name_field();
// Redraws that field when the picture has gained or lost such changes since
// it was drawn (typing changes the picture without a repaint).
void update_changes_mark();
void set_file_name(const char* name);  // copies, truncating to fit the buffer

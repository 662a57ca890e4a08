#include "core/palette_rows.h"

#include <cstdio>
#include <cstring>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/state.h"
#include "platform/console.h"
#include "tools/block_engine.h"
#include "tools/fill.h"

PaletteRows palette_rows;

// What a press on each column of the palette row selects: '0'-'2' the block
// pixel modes, '3'-'8' mode 4 with that column's character as the brush,
// 'x' nothing. Group '8' is the user character, which the picker redefines.
const char palette_tags[80] =
    "00000000x11111111x22222222x33333333x44444444x55555555x66666666x7777777x88888888";
// The picker shows these codes as a red X and ignores a click on them.
const std::uint8_t excluded_chars[14] = {0x1A, 0x1B, 0x07, 0x08, 0x0A, 0x0D, 0x00,
                                         0x7F, 0x09, 0xFF, 0xCC, 0xCD, 0xCE, 0xCF};

namespace {

constexpr std::uint8_t PALETTE_CHARS_AT_START[79] = {
    0xDC, 0xDD, 0xDE, 0xDF, 0xDC, 0xDD, 0xDE, 0xDC, 0x20,  // mode 0 samples
    0xDC, 0xDF, 0xDC, 0xDF, 0xDC, 0xDF, 0xDC, 0xDF, 0x20,  // mode 1 samples
    0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0x20,  // mode 2 samples
    0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0x20,  // brushes
    0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0x20,
    0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0x20,
    0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,        // blank brush, 7 columns
    0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE,        // user character
};
// One character for each of columns 0 to 78, matching the tags; a group that changes width must
// change in both tables.
static_assert(sizeof PALETTE_CHARS_AT_START == 79);

void reset_palette_rows() {
  std::memset(&palette_rows, 0, sizeof palette_rows);
  std::memcpy(palette_rows.palette_chars, PALETTE_CHARS_AT_START, sizeof PALETTE_CHARS_AT_START);
}
ZEB_REGISTER_RESET(reset_palette_rows);

bool is_excluded(int code) {
  for (std::uint8_t e : excluded_chars)
    if (e == code) return true;
  return false;
}

// The picker's grid: code j * 16 + i at column 10 + 4j, row 3 + i.
void draw_picker_grid(std::uint8_t current) {
  for (int code = 0; code < 256; ++code) {
    // Code 65 lands on column 10 + 4 * 4 = 26, row 3 + 1 = 4. pick_character reverses this sum, so
    // the two must change together.
    std::int16_t col = static_cast<std::int16_t>(10 + 4 * (code / 16));
    std::int16_t row = static_cast<std::int16_t>(3 + code % 16);
    // Tested before the exclusion, so the current character keeps its brackets even if it is an
    // excluded one. Columns four apart leave room for them.
    if (code == current) {
      put_cell(code, 0x0F, col, row);
      put_cell('[', 0x0F, static_cast<std::int16_t>(col - 1), row);
      put_cell(']', 0x0F, static_cast<std::int16_t>(col + 1), row);
    } else if (is_excluded(code)) {
      put_cell('X', 0x0C, col, row);
    } else {
      put_cell(static_cast<std::int16_t>(code), 0x0F, col, row);
    }
  }
}

}  // namespace

void colour_click(int button, int col) {
  const int k = col / 5;
  // With iCE colours bit 7 is part of the background: a left press keeps it
  // and a right press on colours 8-15 sets it. Otherwise it is the blink
  // bit, which either press clears.
  const int background_bits = ice_colours_on() ? 0xF0 : 0x70;
  const int background_colours = ice_colours_on() ? 0x0F : 0x07;
  // A left press on column 27 is colour 5 and turns 0x1F into 0x15. A right press on column 47 is
  // colour 9 and turns 0x0F into 0x1F, or into 0x9F with iCE colours.
  if (button == 1)
    canvas.current_attr =
        static_cast<std::uint8_t>((canvas.current_attr & background_bits) | (k & 0x0F));
  else if (button == 2)
    canvas.current_attr = static_cast<std::uint8_t>((canvas.current_attr & 0x0F) |
                                                    ((k & background_colours) << 4));
  draw_palette_row();
}

void draw_palette_row() {
  // The characters end at column 78; the fill gives column 79 the current colours as well.
  fill_row(canvas.current_attr, 23);
  write_text(canvas.current_attr, palette_rows.palette_chars, 0, 23);
}

void palette_click() {
  const int c = pointer.col;
  if (c < 0 || c > EDIT_LAST_COL) return;
  const char t = palette_tags[c];
  if (t == 'x') return;
  // After the picker closes, control goes on to the mode choice below, which reads the character
  // again: a new one is selected at once, and a cancelled pick selects the old one.
  if (t == '8' && pointer.buttons == 2) {
    pick_character(static_cast<std::uint8_t>(palette_rows.palette_chars[c]));
    // The picker drew over the edit area; this restores it from the Canvas.
    redraw_screen();
  }
  if (t == '0' || t == '1' || t == '2')
    set_draw_mode(static_cast<std::int16_t>(t - '0'), 0);
  else
    set_draw_mode(4, static_cast<std::uint8_t>(palette_rows.palette_chars[c]));
}

void pick_character(std::uint8_t current) {
  // The press that opened the picker may still be down, and the loop below would take it for the
  // choice.
  wait_release();
  hide_cursor();
  clear_edit_area();
  mouse_call(MOUSE_HIDE);
  draw_picker_grid(current);
  mouse_call(MOUSE_SHOW);
  while (pointer.buttons == 0) {
    // Keys are read and dropped, so they do not act on the picture afterwards.
    if (key_ready()) read_key();
    mouse_call(MOUSE_TRACK);
    mouse_call(MOUSE_POLL);
    show_position(0);
  }
  wait_release();
  const int col = pointer.col, row = pointer.row;
  // Anything outside the grid cancels. Columns 8 and 9 still belong to the first column of codes,
  // since the division below rounds toward zero.
  if (col < 8 || col > 72 || row < 3 || row > 18) return;
  // Column 27, row 4 gives 17 / 4 = 4, so 4 * 16 + 1 = 65.
  const int code = ((col - 10) / 4) * 16 + (row - 3);
  if (is_excluded(code)) return;
  // The whole group changes, so each of its eight columns offers the same character.
  for (int c = 0; c < 79; ++c)
    if (palette_tags[c] == '8') palette_rows.palette_chars[c] = static_cast<char>(code);
}

void show_position(int force) {
  int x = pointer.col > EDIT_LAST_COL ? EDIT_LAST_COL : pointer.col;
  int y;
  if (pointer.row <= 0)
    y = canvas.view_top;
  else if (pointer.row <= EDIT_ROWS - 1)
    y = canvas.view_top + pointer.row - 1;
  else
    y = canvas.view_top + EDIT_ROWS - 1;
  if (x == palette_rows.last_col && y == palette_rows.last_row && force != 1) return;
  char text[32];
  // The Canvas column: the view may stand a column to the right.
  std::snprintf(text, sizeof text, "%2d,%3d", x + canvas.view_left + 1, y + 1);
  palette_rows.last_col = static_cast<std::int16_t>(x);
  palette_rows.last_row = static_cast<std::int16_t>(y);
  pause_pointer();
  write_text(ATTR_MENU_BAR, text, 59, 0);
  resume_pointer();
}

void draw_mode_indicator() {
  // Both texts are five characters long, so either one fully covers the other.
  write_text(ATTR_MENU_BAR, shade.shade_active ? "[Shd]" : "[Nrm]", 52, 0);
}

void draw_view_shift() {
  constexpr int kCol = 57;  // between the mode indicator and the position
  const bool shifted = canvas.view_left != 0;
  const std::uint8_t attr = shifted ? 0x1E : ATTR_MENU_BAR;
  put_cell('^', attr, kCol, 0);
  put_cell(shifted ? 0x1B : 0x1A, attr, kCol + 1, 0);
}

// The palette row (drawing modes and characters), the colour row and the
// status fields of row 0.
#pragma once
#include <cstdint>

struct PaletteRows {
  char palette_chars[80];   // 79 characters and a terminating zero
  std::int16_t last_col;    // last shown position
  std::int16_t last_row;
};

extern PaletteRows palette_rows;
extern const char palette_tags[80];
extern const std::uint8_t excluded_chars[14];

void colour_click(int button, int col);
void draw_palette_row();
void palette_click();
void pick_character(std::uint8_t current);
void show_position(int force);
void draw_mode_indicator();
// Draws, right of the mode indicator, the key that shifts the view now:
// "^" and a right arrow (Ctrl+Right shows column 80), or, while the view
// stands a column to the right, a left arrow in yellow.
void draw_view_shift();

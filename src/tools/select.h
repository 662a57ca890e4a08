// Select, Attribute and Cursor Position tools.
#pragma once
#include <cstdint>

// The rectangle of screen cells marked by Select (rows 1-22, columns 0-78),
// left <= right and top <= bottom; all four are -1 when none is marked.
struct Selection {
  std::int16_t sel_left, sel_top, sel_right, sel_bottom;
};

extern Selection selection;

void select_tool();
void attribute_tool();
void cursor_tool();
// Records the rectangle spanned by screen cells (c0, r0) and (c1, r1) in
// selection and shows it inverted on the screen only.
void mark_selection(std::int16_t c0, std::int16_t r0, std::int16_t c1, std::int16_t r1);

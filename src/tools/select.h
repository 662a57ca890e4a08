// Select, Attribute and Cursor Position tools.
#pragma once
#include <cstdint>

struct Selection {
  std::int16_t sel_left, sel_top, sel_right, sel_bottom;  // -1: none
};

extern Selection selection;

void select_tool();
void attribute_tool();
void cursor_tool();
void mark_selection();

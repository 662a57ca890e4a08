// Fill and Shade Select.
#pragma once
#include <cstdint>

struct ShadeState {
  std::uint8_t shade_active;
  std::uint8_t shade_cover[22 * 80];  // quadrants of each edit-area cell inside the region
};

extern ShadeState shade;

void fill_tool();
void shade_select_tool();
void clear_shade();

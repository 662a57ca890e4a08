// Fill and Shade Select.
#pragma once
#include <cstdint>

struct ShadeState {
  std::uint8_t shade_active;            // a Shade Select region is in force
  std::uint8_t shade_pixels[46 * 160];  // (y, x) from the edit area's top: 1 inside the region
  std::uint8_t shade_cover[23 * 80];    // (row - 1, col): quadrants of the cell inside, 0-4
  std::uint8_t shade_snapshot[22 * 160];  // the visible Canvas rows when the region was made
};

extern ShadeState shade;

void fill_tool();
void shade_select_tool();
void clear_shade();
